#include "FixedClock.h"
#include "app/UnitFormMain.h"
#include "appearance/Settings.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {
QString SettingsPath() {
    return DefaultSettingsFolder() + QStringLiteral("/Attendra.ini");
}

void WriteSettings(const QByteArray& bytes) {
    QDir().mkpath(DefaultSettingsFolder());
    QFile file(SettingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray ReadSettings() {
    QFile file(SettingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
} // namespace

// The settings applied to and collected from the real main window.
class TestSettingsScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QFile::remove(SettingsPath()); }
    void firstStartFitsTrackViewAndCreatesEmptyFile();
    void storedWindowStateIsApplied();
    void closingWritesWindowAndBackgroundOptions();

private:
    ProgramState m_state;
    FixedClock m_clock;
};

void TestSettingsScreen::firstStartFitsTrackViewAndCreatesEmptyFile() {
    TfrmMain window(m_state, m_clock);
    QCOMPARE(ReadSettings(), QByteArray());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.findChild<QWidget*>(QStringLiteral("pnlTrack"))->size(), QSize(570, 360));
    QVERIFY(!window.isMaximized());
}

void TestSettingsScreen::storedWindowStateIsApplied() {
    WriteSettings("[Settings]\nMAXIMIZED=1\nMAIN_FORM_TOP=0\nMAIN_FORM_LEFT=77\nStretch=1\nFade=0\n");
    TfrmMain window(m_state, m_clock);
    QVERIFY(window.isMaximized());
    QVERIFY(window.findChild<QAction*>(QStringLiteral("miStretchBackgroundImage"))->isChecked());
    QVERIFY(window.findChild<QAction*>(QStringLiteral("miCenterBackgroundImage"))->isChecked());
    QVERIFY(!window.findChild<QAction*>(QStringLiteral("miFadeBackgroundImage"))->isChecked());
}

void TestSettingsScreen::closingWritesWindowAndBackgroundOptions() {
    {
        TfrmMain window(m_state, m_clock);
        window.CloseSteps().SetSettleMilliseconds(0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.move(40, 50);
        window.findChild<QAction*>(QStringLiteral("miFadeBackgroundImage"))->setChecked(false);
        window.close();
    }
    const QByteArray bytes = ReadSettings();
    QVERIFY2(bytes.contains("\nFade=0\n"), bytes.constData());
    QVERIFY(bytes.contains("\nMAXIMIZED=0\n"));
    QVERIFY(bytes.contains("\nMAIN_CLIENT_WIDTH="));
    QVERIFY(bytes.contains("\nMAIN_FORM_LEFT=40\n"));
    QVERIFY(bytes.contains("\nMAIN_FORM_TOP=50\n"));
}

QTEST_MAIN(TestSettingsScreen)
#include "tst_settingsscreen.moc"
