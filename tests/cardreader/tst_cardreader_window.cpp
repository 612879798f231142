// The main window's side of the reader: the start-up connection a second after start, the
// "Select Smart Card Reader..." menu entry, and the reader poll stopped by the close sequence.
// The PC/SC socket points nowhere, so the service is always out of reach here.
#include "FixedClock.h"
#include "QuietStartup.h"
#include "app/UnitFormMain.h"
#include "cardreader/TPCSCConnector.h"

#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {
// Closes every modal window as soon as it shows, noting its caption and text.
class ModalCloser : public QObject {
public:
    ModalCloser() {
        connect(&m_timer, &QTimer::timeout, this, &ModalCloser::CloseModal);
        m_timer.start(20);
    }
    QStringList seen;

private:
    void CloseModal() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        auto* box = qobject_cast<QMessageBox*>(modal);
        seen << modal->windowTitle() + (box ? QLatin1Char('|') + box->text() : QString());
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    }
    QTimer m_timer;
};

const QString kM1 = QStringLiteral(
    "Unable to connect to smart card subsystem.\r\nEnsure that your computer's Smart Card service is running "
    "and\r\nrestart your computer.");
const QString kM5 = QStringLiteral("You do not have a card reader selected. You must click OK to select a "
                                   "card reader.\r\nTo use the default "
                                   "reader, click Reset then click OK without selecting a reader. ");
} // namespace

class TestCardReaderWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void readerIsConnectedOneSecondAfterStart();
    void menuEntryOpensTheReaderDialog();
    void closingStopsTheReaderPoll();

private:
    ProgramState m_state;
    FixedClock m_clock;
    TfrmMain* m_window = nullptr;
};

void TestCardReaderWindow::init() {
    m_state = ProgramState();
    m_window = new TfrmMain(m_state, m_clock);
    m_window->CreateSecondaryWindows();
    m_window->CloseSteps().SetSettleMilliseconds(10);
    // The first case waits for the reader connection; the others stop it when they begin.
    QuietStartup(*m_window, ReaderDelay::Keep);
    m_window->show();
}

void TestCardReaderWindow::cleanup() {
    delete m_window;
    m_window = nullptr;
}

void TestCardReaderWindow::readerIsConnectedOneSecondAfterStart() {
    ModalCloser closer;
    QTest::qWait(700);
    QVERIFY(closer.seen.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(closer.seen, QStringList{QStringLiteral("Error|") + kM1}, 3000);
    QVERIFY(!m_window->findChild<QTimer*>(QStringLiteral("tmrPCSCDelay"))->isActive());
}

void TestCardReaderWindow::menuEntryOpensTheReaderDialog() {
    m_window->findChild<QTimer*>(QStringLiteral("tmrPCSCDelay"))->stop();
    ModalCloser closer;
    m_window->findChild<QAction*>(QStringLiteral("mmiSelectSmartCardReader"))->trigger();
    QCOMPARE(closer.seen, (QStringList{QStringLiteral("Select SmartCard Reader"),
                                       QStringLiteral("Card Reader Error|") + kM5}));
}

void TestCardReaderWindow::closingStopsTheReaderPoll() {
    m_window->findChild<QTimer*>(QStringLiteral("tmrPCSCDelay"))->stop();
    QTimer* poll = m_window->PCSC().ProcTimer();
    poll->start();
    m_window->close();
    QVERIFY(!poll->isActive());
}

QTEST_MAIN(TestCardReaderWindow)
#include "tst_cardreader_window.moc"
