/*
 * Checks that CloseSequence stops its timers before its stop steps, saves tables before settings,
 * and does nothing on a second Run.
 */
#include "app/CloseSequence.h"

#include <QTest>
#include <QTimer>

class TestCloseSequence : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stopsTimersThenSavesTablesThenSettings();
    void runsOnce();
};

void TestCloseSequence::stopsTimersThenSavesTablesThenSettings() {
    QTimer saveTimer;
    saveTimer.start(10000);
    QStringList order;
    CloseSequence sequence;
    sequence.SetSettleMilliseconds(20);
    sequence.AddTimerToStop(&saveTimer);
    // Records whether the timer was still running, so a stop step that ran before the timers were
    // stopped shows up as stop-before-timer.
    sequence.AddStopStep([&] { order << (saveTimer.isActive() ? "stop-before-timer" : "stop"); });
    sequence.SetSaveTables([&] {
        order << "tables";
        return true;
    });
    sequence.SetSaveSettings([&] { order << "settings"; });
    sequence.Run();
    QVERIFY(!saveTimer.isActive());
    QCOMPARE(order, QStringList({"stop", "tables", "settings"}));
}

void TestCloseSequence::runsOnce() {
    int saves = 0;
    CloseSequence sequence;
    sequence.SetSettleMilliseconds(0);
    // Returning true reports the save as done; a second call would make saves 2.
    sequence.SetSaveTables([&] { return ++saves > 0; });
    sequence.Run();
    sequence.Run();
    QCOMPARE(saves, 1);
}

QTEST_GUILESS_MAIN(TestCloseSequence)
#include "tst_closesequence.moc"
