// The Track view's look with a 5 MB background picture in the settings file: writing the
// settings (target 100 ms), and starting the program (target at most 150 ms longer than
// without the picture).
#include "BenchFigures.h"
#include "QuietStartup.h"
#include "app/UnitFormMain.h"
#include "appearance/BackgroundImage.h"
#include "appearance/Settings.h"
#include "core/ProgramState.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr int kRounds = 9;

// A photograph-sized picture of noise, which PNG cannot shrink: about 5 MB encoded.
QByteArray LargePng() {
    QImage picture(1300, 1300, QImage::Format_RGB32);
    QRandomGenerator random(5);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = random.generate() | 0xFF000000u;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

void WriteSettings(const QByteArray& picture) {
    QDir().mkpath(DefaultSettingsFolder());
    QFile file(DefaultSettingsFolder() + QStringLiteral("/Attendra.ini"));
    file.open(QIODevice::WriteOnly);
    file.write("[Settings]\n");
    if (!picture.isEmpty())
        file.write("BackgroundImage=" + PictureText(picture).toLatin1() + "\n");
}

void ShowOrEnd(QWidget& window) {
    if (QTest::qWaitForWindowExposed(&window))
        return;
    std::fputs("The main window never showed.\n", stderr);
    std::exit(2);
}

// From nothing to the main window shown and painted.
void StartProgram() {
    ProgramState state;
    SystemClock clock;
    TfrmMain window(state, clock);
    window.CreateSecondaryWindows();
    QuietStartup(window);
    window.show();
    ShowOrEnd(window);
    window.repaint();
}

} // namespace

int main(int argc, char* argv[]) {
    // A home of its own, so the user's settings are never touched.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    QApplication app(argc, argv);

    const QByteArray picture = LargePng();
    std::printf("Background picture of %.1f MB stored in the settings file (%d rounds)\n",
                picture.size() / 1e6, kRounds);

    WriteSettings(QByteArray());
    StartProgram();
    const Figures plain = Measure(
        kRounds, [] {}, StartProgram);
    WriteSettings(picture);
    const Figures pictured = Measure(
        kRounds, [] {}, StartProgram);
    std::printf("%-52s median %7.2f ms  worst %7.2f ms\n", "start-up without picture", plain.median,
                plain.worst);
    std::printf("%-52s median %7.2f ms  worst %7.2f ms\n", "start-up with picture", pictured.median,
                pictured.worst);
    Report("start-up: longer with the picture",
           {pictured.median - plain.median, pictured.worst - plain.worst}, 150);

    ProgramState state;
    SystemClock clock;
    TfrmMain window(state, clock);
    QuietStartup(window);
    window.show();
    ShowOrEnd(window);
    QAction* resetColors = window.findChild<QAction*>(QStringLiteral("miResetColors"));
    Report("write the settings (Reset Colors)",
           Measure(
               kRounds, [] {}, [resetColors] { resetColors->trigger(); }),
           100);
    return 0;
}
