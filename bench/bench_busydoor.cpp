// A card presented while a typed online check-in waits for the web service (reply held back 2 s):
// from the first one's result on the Track view until the queued card's own online result is
// there, over loopback HTTPS and through the real PC/SC stack (pcscd, the vpcd reader, the
// virtual card). Beside it how soon the queued card's turn starts (the rest is its own request),
// and for scale one online check-in on its own, nothing queued.
#include "BenchFigures.h"
#include "EventTables.h"
#include "FixedClock.h"
#include "RecordingCardReaderHost.h"
#include "ScriptFixture.h"
#include "ScriptedShell.h"
#include "TestWebService.h"
#include "VirtualCardControl.h"
#include "cardreader/CardEvents.h"
#include "cardreader/PcscLiteApi.h"
#include "cardreader/TPCSCConnector.h"
#include "server/WebService.h"
#include "tracking/CheckInEngine.h"
#include "tracking/TrackingDisplay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <vector>

namespace {
// Each round inserts one card; with the typed serial and the standalone serial, it uses three new
// serials per round.
constexpr int kRounds = 25;

// The virtual card's answer for a serial "A" + number.
QByteArray CardAnswer(quint32 number) {
    // The card's answer: "410000", then the four bytes of `number`, lowest first, as two lowercase
    // hex digits each, then "9000". For 200001 (0x30D41) that is "410000" "410d0300" "9000".
    QByteArray answer("41"
                      "0000");
    for (int i = 0; i < 4; ++i)
        answer += QByteArray::number((number >> (8 * i)) & 0xff, 16).rightJustified(2, '0');
    return answer + "9000";
}

QString CardSN(quint32 number) {
    // The serial is zero-padded to nine digits, so 200001 becomes "A000200001", matching what the
    // card answer encodes.
    return QStringLiteral("A%1").arg(number, 9, 10, QLatin1Char('0'));
}

bool CheckedIn(const ScriptedShell& shell, const QString& sCardSN) {
    // A check-in counts as done only when the shell's latest status begins with this serial and "
    // checked in at ".
    return shell.LastStatus().startsWith(sCardSN + QStringLiteral(" checked in at "));
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    WebServiceFixture service(dir.path());
    PcscdFixture pcscd(dir.path() + QStringLiteral("/pcscd"));
    // A web service that fails to start is a failure. A pcscd that cannot start is a skip:
    // PcscdFixture::Start has already printed why, so the run ends with 0.
    if (!service.Start())
        return 1;
    if (!pcscd.Start())
        return 0;
    const QString cardControl = pcscd.CardControl();
    TestWebService web(QStringLiteral("busydoor"));

    ScriptedShell shell;
    ProgramState state;
    // The state is signed in before WebService is built from it, so its check-ins go online.
    web.SignIn(state);
    FixedClock clock(QDateTime::currentDateTime());
    DataModule dm(shell, dir.path() + QLatin1Char('/'));
    if (!OpenTables(dm))
        return 1;
    // An online event dated today by the fixed clock, so the engine has an event to check cards
    // into.
    AddRecord(dm.cdsEvents, {{"EventID", "EV-1"},
                             {"AttendanceProcessingType", "Online"},
                             {"Uploaded", true},
                             {"QvEventUTCDate", DateToDayCount(clock.now().date())}});
    TrackingScreen screen;
    TrackingDisplay display(screen, state);
    WebService server(shell, state, dm, display, clock);
    CheckInEngine engine(dm, display, state, shell, clock, server);

    PcscLiteApi api;
    TPCSCConnector pcsc(api);
    RecordingCardReaderHost host;
    host.event = engine.SelectedEvent();
    QElapsedTimer sinceFirstShown;
    std::vector<double> turnStarts;
    // Only cards arriving through CardEvents call this. The typed and standalone check-ins call
    // the engine directly, so they add nothing to turnStarts.
    host.onCheckInOut = [&](const QString& sCardSN, bool bManual) {
        turnStarts.push_back(sinceFirstShown.nsecsElapsed() / 1e6);
        engine.CheckInOut(sCardSN, QString(), bManual, false);
    };
    CardEvents cards(pcsc, shell, screen, state, host);
    cards.AttachTo(pcsc);
    if (!pcsc.Init() || !pcsc.ReaderList().contains(QStringLiteral("Virtual PCD 00 00"))) {
        std::printf("failed: the vpcd reader is not listed\n");
        return 1;
    }
    pcsc.SetUseReaderNum(0);
    pcsc.Open();
    // The predicate never holds, so this just runs the event loop for 300 ms after opening the
    // reader.
    RunUntil([] { return false; }, 300);

    std::vector<double> behind;
    std::vector<double> alone;
    for (quint32 round = 1; round <= kRounds; ++round) {
        const QString typed = CardSN(100000 + round);
        const QString card = CardSN(200000 + round);
        // The next reply is held back 2 s, so the typed check-in below is still waiting when the
        // card arrives.
        web.QueueFaults(QJsonArray{QJsonObject{{"delay", 2}}});
        // The 100 ms timer fires inside the typed CheckInOut's wait, while `round` still holds
        // this round's value.
        QTimer::singleShot(100,
                           [&] { VirtualCardCommand(cardControl, "insert " + CardAnswer(200000 + round)); });
        engine.CheckInOut(typed, QString(), true, false);
        // The clock starts once the typed check-in has returned with its result shown. The check
        // below needs it checked in, with exactly one card queued behind it.
        sinceFirstShown.start();
        if (!CheckedIn(shell, typed) || cards.QueuedCards() != 1) {
            std::printf("failed: round %u: %s, %d card(s) queued\n", round, qPrintable(shell.LastStatus()),
                        cards.QueuedCards());
            return 1;
        }
        if (!RunUntil([&] { return CheckedIn(shell, card); })) {
            std::printf("failed: round %u: the queued card was not checked in: %s\n", round,
                        qPrintable(shell.LastStatus()));
            return 1;
        }
        // The interval runs from the typed result to the queued card's result.
        behind.push_back(sinceFirstShown.nsecsElapsed() / 1e6);
        VirtualCardCommand(cardControl, "remove");
        // The card is removed and the loop waits for it to be gone, so the next round's insertion
        // is seen as a new card.
        RunUntil([&] { return !state.bCardPresent; });
        QElapsedTimer single;
        single.start();
        // No fault is queued here, so this times one undelayed online check-in of a fresh serial.
        engine.CheckInOut(CardSN(300000 + round), QString(), true, false);
        alone.push_back(single.nsecsElapsed() / 1e6);
    }
    pcsc.Close();

    const Figures figures = Summarise(behind);
    const Figures single = Summarise(alone);
    const Figures turn = Summarise(turnStarts);
    // Only the median is held to the 50 ms target; the worst is reported alone.
    std::printf("queued card's result after the first one's, online: median %.2f ms, worst %.2f ms "
                "(%d rounds; target median <= 50 ms) %s\n",
                figures.median, figures.worst, kRounds, figures.median <= 50 ? "ok" : "SLOW");
    std::printf("  of which until its turn starts:                   median %.2f ms, worst %.2f ms\n",
                turn.median, turn.worst);
    std::printf("one online check-in on its own, for scale:          median %.2f ms, worst %.2f ms\n",
                single.median, single.worst);
    return 0;
}
