// A process saving in a loop is killed at random moments; every data file must then open
// and hold a complete state, never going backwards.
#include "SaveLoopState.h"

#include "store/StoreError.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

class TestKillSave : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filesSurviveKillAtAnyMoment();
};

void TestKillSave::filesSurviveKillAtAnyMoment() {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    int generations[4] = {};
    int kills = 0;
    QRandomGenerator random(20261212);
    while (kills < 60) {
        QProcess loop;
        loop.start(SAVE_LOOP_PATH, {folder});
        QVERIFY(loop.waitForStarted());
        // The kill's moment counts from the first finished save, not from the start: on a busy
        // machine a sanitizer build can take longer to load than the longest wait.
        QVERIFY2(loop.waitForReadyRead(60000), "the save loop never finished a save");
        QTest::qWait(int(random.bounded(20, 260)));
        if (loop.state() != QProcess::Running)
            QFAIL(qPrintable("the save loop ended: " + loop.readAllStandardError()));
        loop.kill();
        QVERIFY(loop.waitForFinished());
        ++kills;
        for (int i = 0; i < 4; ++i) {
            const SaveLoopState::Layout& layout = SaveLoopState::kLayouts[i];
            Table table(SaveLoopState::DefinitionOfTable(layout.table));
            table.SetFileName(folder + layout.table + ".cds");
            try {
                table.Open();
            } catch (const StoreError& error) {
                QFAIL(qPrintable(QString("after kill %1: %2").arg(kills).arg(error.Message())));
            }
            QString problem;
            const int generation = SaveLoopState::Check(table, layout, &problem);
            QVERIFY2(problem.isEmpty(), qPrintable(QString("after kill %1: %2").arg(kills).arg(problem)));
            QVERIFY2(generation >= generations[i], layout.table);
            generations[i] = generation;
            table.CloseWithoutSaving();
        }
    }
    // The loop made progress between kills, so kills fell inside saves too.
    QVERIFY2(generations[0] > kills, qPrintable(QString::number(generations[0])));
    qInfo("%d kills, %d generations saved", kills, generations[0]);
}

QTEST_GUILESS_MAIN(TestKillSave)
#include "tst_killsave.moc"
