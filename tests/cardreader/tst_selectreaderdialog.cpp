/*
 * Tests the reader dialog TfrmSelectReader on its own: its captions, child object names and fixed
 * size, and which reader Init highlights. It also checks how the Reset button refills the list
 * through the callback passed to Init, and that OK and Cancel end exec with Accepted and Rejected.
 * A fresh dialog is built for each test and deleted after it.
 */
#include "cardreader/UnitFormSelectReader.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
const QStringList kReaders = {"Reader A 00 00", "SCM SCR USB 00 00"};
}

class TestSelectReaderDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void captionsAndButtons();
    void proposedReaderIsHighlighted_data();
    void proposedReaderIsHighlighted();
    void resetClearsTheHighlightAndRefills();
    void okAndCancelCloseWithTheirResults_data();
    void okAndCancelCloseWithTheirResults();

private:
    TfrmSelectReader* m_dialog = nullptr;
};

void TestSelectReaderDialog::init() {
    m_dialog = new TfrmSelectReader;
}

void TestSelectReaderDialog::cleanup() {
    delete m_dialog;
}

// Children are found by object name, and findChild returns null for an unknown name, so renaming a
// widget breaks these lookups.
void TestSelectReaderDialog::captionsAndButtons() {
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Select SmartCard Reader"));
    QCOMPARE(m_dialog->findChild<QLabel*>("Label1")->text(),
             QStringLiteral("Select the default SmartCard reader to use for event tracking:"));
    QCOMPARE(m_dialog->findChild<QLabel*>("Label2")->text(),
             QStringLiteral("Note: Click the Reset button to update the list of readers. To select the first "
                            "available card reader, leave the selection blank and click OK."));
    for (const char* name : {"btnOK", "btnCancel", "btnReset"})
        QVERIFY(m_dialog->findChild<QPushButton*>(name));
    QCOMPARE(m_dialog->size(), QSize(590, 304));
}

void TestSelectReaderDialog::proposedReaderIsHighlighted_data() {
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("highlighted");
    QTest::newRow("listed") << kReaders.at(1) << kReaders.at(1);
    // A proposed name that is not listed behaves like no proposal: nothing is highlighted and
    // SelectedReader returns an empty string.
    QTest::newRow("not listed") << "Gone 00 00"
                                << "";
    QTest::newRow("none") << ""
                          << "";
}

void TestSelectReaderDialog::proposedReaderIsHighlighted() {
    QFETCH(QString, proposed);
    QFETCH(QString, highlighted);
    m_dialog->Init(kReaders, proposed, {});
    QCOMPARE(m_dialog->findChild<QListWidget*>("lbReaders")->count(), 2);
    QCOMPARE(m_dialog->SelectedReader(), highlighted);

    // Focus reaches the list only after the window is exposed, so QTRY_COMPARE polls instead of
    // checking once.
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    QTRY_COMPARE(QApplication::focusWidget(), m_dialog->findChild<QListWidget*>("lbReaders"));
}

void TestSelectReaderDialog::resetClearsTheHighlightAndRefills() {
    int resets = 0;
    // The callback counts its calls and returns three names. After one Reset click the list holds
    // three entries and the highlight is cleared, even though the proposed "Reader A" is still
    // listed.
    m_dialog->Init(kReaders, kReaders.at(0), [&resets] {
        ++resets;
        return QStringList{"Reader A 00 00", "Reader B 00 00", "Reader C 00 00"};
    });
    QTest::mouseClick(m_dialog->findChild<QPushButton*>("btnReset"), Qt::LeftButton);
    QCOMPARE(resets, 1);
    QCOMPARE(m_dialog->findChild<QListWidget*>("lbReaders")->count(), 3);
    QCOMPARE(m_dialog->SelectedReader(), QString());
}

void TestSelectReaderDialog::okAndCancelCloseWithTheirResults_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("OK") << "btnOK" << int(QDialog::Accepted);
    QTest::newRow("Cancel") << "btnCancel" << int(QDialog::Rejected);
}

void TestSelectReaderDialog::okAndCancelCloseWithTheirResults() {
    QFETCH(QString, button);
    QFETCH(int, result);
    m_dialog->Init(kReaders, kReaders.at(1), {});
    // exec runs its own event loop and blocks, so the click is posted with a zero-delay timer that
    // fires inside that loop.
    QTimer::singleShot(0, m_dialog, [this, button] {
        QTest::mouseClick(m_dialog->findChild<QPushButton*>(button), Qt::LeftButton);
    });
    QCOMPARE(m_dialog->exec(), result);
    // Neither button clears the highlight, so Cancel still leaves the proposed reader in
    // SelectedReader.
    QCOMPARE(m_dialog->SelectedReader(), kReaders.at(1));
}

QTEST_MAIN(TestSelectReaderDialog)
#include "tst_selectreaderdialog.moc"
