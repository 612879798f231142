#include "events/EventViews.h"

#include "appearance/Settings.h"
#include "appearance/SettingsScreen.h"
#include "events/EventLifecycle.h"
#include "events/EventsView.h"
#include "server/ServerCalls.h"
#include "store/DataModule.h"
#include "tracking/AttendanceView.h"
#include "tracking/EventsListModel.h"

#include <QAction>
#include <QMainWindow>
#include <QVBoxLayout>

namespace {
// Puts a view into a panel of the main window, filling it.
template <typename View> View* Fill(QMainWindow& window, const char* panelName, View* view) {
    auto* panel = window.findChild<QWidget*>(QLatin1String(panelName));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    view->setParent(panel);
    layout->addWidget(view);
    return view;
}
} // namespace

EventViews::EventViews(QMainWindow& window, DataModule& dm, ProgramState& state, Shell& shell,
                       const Clock& clock, ServerCalls& server)
    : m_settingsEvents(dm.cdsEvents),
      m_lifecycle(std::make_unique<EventLifecycle>(dm, shell, server, clock)) {
    m_eventsView = Fill(window, "pnlEvents", new EventsView(dm, *m_lifecycle, server, shell));
    m_attendanceView = Fill(window, "pnlAttendance", new AttendanceView(dm, state, shell));
    m_attendanceView->SetGetAgentPhoto(
        [&server](const QString& sCardSN, const QString& sURL) { server.GetAgentPhoto(sCardSN, sURL); });
    m_lifecycle->SetFreezeViews([this](bool bFrozen) {
        m_eventsView->Model().Freeze(bFrozen);
        m_attendanceView->Model().Freeze(bFrozen);
    });
    if (auto* clearEvents = window.findChild<QAction*>(QStringLiteral("mmiClearEvents")))
        QObject::connect(clearEvents, &QAction::triggered, m_eventsView, [this, &dm] {
            m_eventsView->CommitPendingEdits();
            dm.ReportStoreErrors([this] { m_lifecycle->DoClearEvents(); });
        });
    if (auto* syncEvents = window.findChild<QAction*>(QStringLiteral("mmiSyncEvents")))
        QObject::connect(syncEvents, &QAction::triggered, m_eventsView, [this, &server] {
            m_eventsView->CommitPendingEdits();
            server.DoSyncEvents(false);
        });
}

EventViews::~EventViews() {
    delete m_eventsView;
    delete m_attendanceView;
}

void EventViews::ConnectSettings(Settings& settings, SettingsScreen& screen) {
    settings.SetEvents(&m_settingsEvents);
    screen.SetShowAttendanceColumn(
        [this](const QString& sField, bool bShow) { m_attendanceView->ShowAttendanceColumn(sField, bShow); });
    screen.SetCollectColumns([this](SettingsValues& values) {
        for (const ColumnKey& key : kColumnKeys)
            values.columnShown.insert(QLatin1String(key.field),
                                      m_attendanceView->AttendanceColumnShown(QLatin1String(key.field)));
    });
    m_attendanceView->SetSaveSettings([&settings] { settings.SaveSettings(); });
}

void EventViews::DoShowHiddenEvents() {
    m_eventsView->DoShowHiddenEvents();
}
