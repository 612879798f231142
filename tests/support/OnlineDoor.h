#pragma once

#include "EventTables.h"
#include "FixedClock.h"
#include "QuietStartup.h"
#include "TestWebService.h"
#include "app/UnitFormMain.h"
#include "store/DataFiles.h"
#include "tracking/TrackView.h"

#include <QDir>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTest>
#include <memory>

// The main window on an empty data folder, shown and signed in to the test web service: the door
// of an online event. A door test derives from it, opens it in init() and closes it in cleanup().
class OnlineDoor {
protected:
    // serviceState: what the service knows (its card holders), as JSON.
    void OpenDoor(const QString& sServiceName, const char* serviceState) {
        QDir(GetDataFolder()).removeRecursively();
        m_service = std::make_unique<TestWebService>(sServiceName);
        QVERIFY2(m_service->Available(), "the web_service fixture did not start");
        m_service->SetState(QJsonDocument::fromJson(serviceState).object());
        m_state = ProgramState();
        m_window = new TfrmMain(m_state, m_clock);
        m_window->CreateSecondaryWindows();
        QuietStartup(*m_window);
        m_service->SignIn(m_state);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void CloseDoor() {
        delete m_window;
        m_window = nullptr;
    }

    // Today's online event, selected; bUploaded: the service has it already.
    void AddOnlineEvent(const QString& sEventID, bool bUploaded) {
        AddRecord(m_window->Data().cdsEvents, {{"EventID", sEventID},
                                               {"Name", "Open house"},
                                               {"Location", "12 Elm St"},
                                               {"AttendanceProcessingType", "Online"},
                                               {"AllowSNScan", true},
                                               {"Uploaded", bUploaded},
                                               {"Modified", !bUploaded},
                                               {"QvEventUTCDate", DateToDayCount(m_clock.now().date())}});
        m_window->Data().cdsEvents.First();
    }

    void TypeAndEnter(const QString& text) {
        TrackView* view = m_window->TrackViewWidget();
        QTest::keyClicks(view->edtCardSN, text);
        QTest::keyClick(view->edtCardSN, Qt::Key_Return);
    }

    std::unique_ptr<TestWebService> m_service;
    ProgramState m_state;
    FixedClock m_clock{QDateTime::currentDateTime()};
    TfrmMain* m_window = nullptr;
};
