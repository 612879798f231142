// How fast a card reaches the check-in engine through the real PC/SC stack: from the monitoring
// thread's wait returning with the card present until CheckInOut is called (connect and serial
// read included). The reader's own delay in noticing the card (pcscd polls vpcd) is shown beside it.
#include "BenchFigures.h"
#include "RecordingCardReaderHost.h"
#include "ScriptFixture.h"
#include "ScriptedShell.h"
#include "VirtualCardControl.h"
#include "cardreader/CardEvents.h"
#include "cardreader/PcscLiteApi.h"
#include "cardreader/TPCSCConnector.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {
using SteadyClock = std::chrono::steady_clock;
const QString kVirtualReader = QStringLiteral("Virtual PCD 00 00");
constexpr int kRounds = 25;

double Ms(SteadyClock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void Report(const char* what, std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const double median = samples[samples.size() / 2];
    std::printf("%-52s median %8.2f ms   min %8.2f   max %8.2f   (n=%zu)\n", what, median, samples.front(),
                samples.back(), samples.size());
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    PcscdFixture fixture(dir.path());
    if (!fixture.Start())
        return 0;
    const QString cardControl = fixture.CardControl();

    PcscLiteApi api;
    TPCSCConnector pcsc(api);
    ScriptedShell shell;
    TrackingScreen screen;
    ProgramState state;
    RecordingCardReaderHost host;
    std::optional<SteadyClock::time_point> checkedIn;
    SteadyClock::time_point published;
    host.onCheckInOut = [&](const QString&, bool) { checkedIn = SteadyClock::now(); };
    // Connected first, so it runs before the insertion handler: the publish this insertion acts on.
    QObject::connect(&pcsc, &TPCSCConnector::OnCardInserted, [&] { published = pcsc.LastPublished(); });
    CardEvents events(pcsc, shell, screen, state, host);
    events.AttachTo(pcsc);

    if (!pcsc.Init() || !pcsc.ReaderList().contains(kVirtualReader)) {
        std::printf("failed: the vpcd reader is not listed\n");
        return 1;
    }
    pcsc.SetUseReaderNum(int(pcsc.ReaderList().indexOf(kVirtualReader)));
    pcsc.Open();
    RunUntil([] { return false; }, 300);

    std::vector<double> ours;
    std::vector<double> readerNotice;
    for (int round = 0; round < kRounds; ++round) {
        checkedIn.reset();
        const SteadyClock::time_point inserted = SteadyClock::now();
        if (!VirtualCardCommand(cardControl, "insert 410000393000009000") ||
            !RunUntil([&] { return bool(checkedIn); })) {
            std::printf("failed: round %d did not reach the check-in\n", round);
            return 1;
        }
        ours.push_back(Ms(*checkedIn - published));
        readerNotice.push_back(Ms(published - inserted));
        VirtualCardCommand(cardControl, "remove");
        RunUntil([&] { return !state.bCardPresent; });
    }
    pcsc.Close();

    Report("wait returned -> CheckInOut called (ours)", ours);
    Report("card put in -> wait returned (the reader's notice)", readerNotice);
    return 0;
}
