/*
 * Shows the winner pop-up on a real main window. One checked-in attendee, Ann Lee, is drawn
 * through AttendanceReports, and the tests check the pop-up's picture, names, layout against
 * WinnerPopupGeometryFor, and fade animations. FakeServer records photo requests made through the
 * view's photo hook. A cached photo address therefore leaves the picture pending until the image
 * is stored and PopupWinner runs again. A last test clicks the view's export button with scripted
 * shell answers.
 */
#include "EventTables.h"
#include "FakeServer.h"
#include "core/ProgramState.h"
#include "reports/AttendanceReports.h"
#include "reports/RandomSelection.h"
#include "reports/WinnerPopup.h"
#include "tracking/AttendanceView.h"
#include "tracking/TrackingDisplay.h"

#include <QBuffer>
#include <QLabel>
#include <QMainWindow>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTest>
#include <cmath>

namespace {
const QString kCard = QStringLiteral("A000000007");

// Encodes a small filled image as PNG in memory, stored later as if a download had delivered it.
QByteArray PhotoBytes() {
    QImage image(60, 80, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

class TestWinnerPopup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void stockPictureAndNamesFadeInAndOut();
    void pendingPhotoShowsWhenItArrives();
    void exportButtonRunsTheExport();

private:
    // True while the element's fade animation is running.
    bool Fading(const QWidget* element) const {
        return m_reports->Popup().FadeOf(element)->state() == QAbstractAnimation::Running;
    }

    EventTables* m_tables = nullptr;
    ProgramState m_state;
    FakeServer m_server;
    TrackingScreen m_screen;
    TrackingDisplay* m_display = nullptr;
    QMainWindow* m_window = nullptr;
    AttendanceView* m_view = nullptr;
    AttendanceReports* m_reports = nullptr;
};

void TestWinnerPopup::init() {
    m_tables = new EventTables;
    QVERIFY(m_tables->loaded);
    m_state = ProgramState();
    m_server = FakeServer();
    m_tables->AddEvent("E1", "Open house", QDate(2026, 3, 14), {});
    QVERIFY(m_tables->dm.cdsEvents.Locate("EventID", QStringLiteral("E1"), LocateMode::Exact));
    AddRecord(*m_tables->dm.cdsAttendance.Clone(), {{"EventID", "E1"},
                                                    {"CardSN", kCard},
                                                    {"FirstName", "Ann"},
                                                    {"LastName", "Lee"},
                                                    {"UTCCheckIn", 46000.5}});
    m_display = new TrackingDisplay(m_screen, m_state);
    m_window = new QMainWindow;
    m_view = new AttendanceView(m_tables->dm, m_state, m_tables->shell);
    m_view->SetGetAgentPhoto(
        [this](const QString& sCardSN, const QString& sURL) { m_server.GetAgentPhoto(sCardSN, sURL); });
    m_window->setCentralWidget(m_view);
    m_reports = new AttendanceReports(*m_window, *m_view, m_tables->dm, m_state, m_tables->shell, m_server,
                                      *m_display);
    // The pause hook does nothing, so a click finishes its draw at once.
    m_reports->Selection().SetPause([](int) {});
    // The window is sized and exposed before any click, so the pop-up lays out against real
    // geometry.
    m_window->resize(990, 1320);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // Leaves the attendance cursor on Ann's row.
    m_tables->dm.cdsAttendance.First();
}

// The window owns the view as its central widget, so only the window is deleted. The reports are
// deleted first because they refer to the window and the view.
void TestWinnerPopup::cleanup() {
    delete m_reports;
    delete m_window;
    delete m_display;
    delete m_tables;
}

void TestWinnerPopup::stockPictureAndNamesFadeInAndOut() {
    m_reports->btnRandomSelectClick();
    WinnerPopup& popup = m_reports->Popup();
    QVERIFY(popup.isVisible());
    QVERIFY(!popup.ImageControl1->pixmap().isNull());
    QCOMPARE(popup.Label11->text(), QStringLiteral("Ann"));
    QCOMPARE(popup.Label12->text(), QStringLiteral("Lee"));
    QVERIFY(popup.Label11->font().bold());

    const WinnerPopupGeometry g = WinnerPopupGeometryFor(popup.size());
    // Positions and the picture width are rounded from the fractional geometry, the width being 99
    // times the scale.
    QCOMPARE(popup.ImageControl1->pos(),
             QPoint(int(std::lround(g.picture.x())), int(std::lround(g.picture.y()))));
    QCOMPARE(popup.ImageControl1->width(), int(std::lround(99 * g.scale)));
    QCOMPARE(popup.Label11->x(), int(std::lround(g.firstName.x())));
    QCOMPARE(popup.Label12->y(), int(std::lround(g.lastName.y())));
    for (const QWidget* element :
         {static_cast<QWidget*>(popup.ImageControl1), static_cast<QWidget*>(popup.Label11),
          static_cast<QWidget*>(popup.Label12)}) {
        // Each element fades over 9500 ms: fully opaque at the 200 ms and 9000 ms key points, and
        // transparent at the end.
        QVERIFY(Fading(element));
        const QPropertyAnimation* fade = popup.FadeOf(element);
        QCOMPARE(fade->duration(), 9500);
        QCOMPARE(fade->keyValueAt(200.0 / 9500).toDouble(), 1.0);
        QCOMPARE(fade->keyValueAt(9000.0 / 9500).toDouble(), 1.0);
        QCOMPARE(fade->endValue().toDouble(), 0.0);
    }
    QCOMPARE(m_tables->shell.LastStatus(), QStringLiteral("Selected Ann Lee ()"));
}

void TestWinnerPopup::pendingPhotoShowsWhenItArrives() {
    // With a cached address but no image, the picture waits while the names already fade.
    AddRecord(m_tables->dm.cdsAgentData, {{"CardSN", kCard}, {"PhotoURL", "https://photos.test/ann"}});
    m_reports->btnRandomSelectClick();
    WinnerPopup& popup = m_reports->Popup();
    QVERIFY(popup.ImageControl1->pixmap().isNull());
    QVERIFY(!Fading(popup.ImageControl1));
    QVERIFY(Fading(popup.Label11));
    QCOMPARE(m_state.sPendingWinnerCardSN, kCard);
    // No download during the drawing; the one after it fetches the winner's photo.
    QCOMPARE(m_server.photos, QStringList{kCard + " https://photos.test/ann"});

    // The photo arrives: it is cached and shown, and the download asks for the pop-up again.
    Table& photos = m_tables->dm.cdsAgentData;
    // Storing the image and clearing the pending card stand in for the finished download before it
    // calls PopupWinner.
    QVERIFY(photos.Locate("CardSN", kCard, LocateMode::Exact));
    photos.Edit();
    photos.FieldByName("Image").SetAsBytes(PhotoBytes());
    photos.Post();
    m_state.sPendingWinnerCardSN.clear();
    m_reports->PopupWinner();
    QVERIFY(!popup.ImageControl1->pixmap().isNull());
    QVERIFY(Fading(popup.ImageControl1));
    QVERIFY(m_state.sPendingWinnerCardSN.isEmpty());
}

void TestWinnerPopup::exportButtonRunsTheExport() {
    const QString sPath = m_tables->dir.filePath(QStringLiteral("click.csv"));
    // Cancel is queued for a message box and the path for the save-file dialog; the export must
    // still create the file.
    m_tables->shell.QueueAnswer(mrCancel);
    m_tables->shell.saveFileAnswers.enqueue(sPath);
    QTest::mouseClick(m_view->btnExportCSV, Qt::LeftButton);
    QCOMPARE(m_tables->shell.LastStatus(), QStringLiteral("Created CSV."));
    QVERIFY(QFile::exists(sPath));
}

QTEST_MAIN(TestWinnerPopup)
#include "tst_winnerpopup.moc"
