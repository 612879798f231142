// Attendee photos from the test web service over loopback HTTPS: from the check-in result (the
// download's request) until the photo is on the Track view, the 500 ms pause included; and,
// while ten photos download at once, the longest gap between two repaints of a window that asks
// for one every 10 ms.

#include "BenchFigures.h"
#include "EventTables.h"
#include "ScriptFixture.h"
#include "TestWebService.h"
#include "core/ProgramState.h"
#include "photos/AgentPhotos.h"
#include "photos/PhotoDownloader.h"
#include "tracking/TrackingDisplay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {
constexpr int kRounds = 20;
constexpr int kParallel = 10;

// Waits in the event loop until the downloader has nothing pending.
void Drain(const PhotoDownloader& downloader) {
    while (downloader.Pending() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// A window that records the longest time between two of its paints.
class PaintClock : public QWidget {
public:
    double longestGapMs = 0;

    void Restart() {
        longestGapMs = 0;
        m_sincePaint.start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_sincePaint.isValid())
            longestGapMs = std::max(longestGapMs, m_sincePaint.nsecsElapsed() / 1e6);
        m_sincePaint.restart();
    }

private:
    QElapsedTimer m_sincePaint;
};
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    WebServiceFixture fixture(dir.path());
    if (!fixture.Start())
        return 1;
    TestWebService service(QStringLiteral("bench"));
    const QString photoUrl = service.Url() + QStringLiteral("/photo/168x224.png");

    EventTables tables;
    ProgramState state;
    state.sTrustedCAFile = service.CAFile();
    TrackingScreen screen;
    TrackingDisplay display(screen, state);
    TlsConfigurationCache tls;
    PhotoDownloader downloader(state, tls);
    AgentPhotos photos(tables.dm, display, state, tables.shell);
    downloader.SetResults(&photos);
    // The check-in's own request has read the trusted roots already.
    tls.For(state.sTrustedCAFile);

    int round = 0;
    const Figures shown = Measure(
        kRounds,
        [&] {
            state.sCurrentCardSN = CardOf(++round);
            display.ClearAgentPhoto();
        },
        [&] {
            downloader.GetAgentPhoto(state.sCurrentCardSN, photoUrl);
            while (screen.State().photo.isNull() && downloader.Pending() > 0)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        });
    if (screen.State().photo.isNull()) {
        std::printf("photo download failed: %s\n", qPrintable(tables.shell.LastStatus()));
        return 1;
    }
    Report("check-in result until the photo shows", shown, 800);

    PaintClock window;
    window.resize(200, 200);
    window.show();
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &window, qOverload<>(&QWidget::update));
    ticker.start(10);
    QCoreApplication::processEvents();
    window.Restart();
    for (int i = 0; i < kParallel; ++i)
        downloader.GetAgentPhoto(CardOf(1000 + i),
                                 service.Url() + QStringLiteral("/photo/%1x400.png").arg(300 + i));
    Drain(downloader);
    std::printf("%d photos at once: longest gap between repaints %.1f ms (target < 50 ms) %s\n", kParallel,
                window.longestGapMs, window.longestGapMs < 50 ? "ok" : "SLOW");
    return 0;
}
