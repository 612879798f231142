/*
 * Parses the command line with a short-lived core application and turns --full-screen and
 * --data-dir into start options. The data folder is resolved and created here, before anything
 * else runs, and any failure ends the process.
 */
#include "app/CommandLine.h"

#include "core/Version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>

namespace {
const QString kFullScreen = QStringLiteral("full-screen");
const QString kDataDir = QStringLiteral("data-dir");

void DefineOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Checks attendees in and out of real-estate events with their member smart cards."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({kFullScreen, QStringLiteral("Start as the kiosk screen, as View > Full Screen (Ctrl+F) "
                                                  "does; Ctrl+F leaves it.")});
    parser.addOption({kDataDir,
                      QStringLiteral("Keep the data files and Attendra.ini in <DIR> instead of "
                                     "~/Documents/Attendra, e.g. for a second kiosk profile; it is "
                                     "created when missing."),
                      QStringLiteral("DIR")});
}

// Relative paths count from the current folder: kiosk2 given while in /srv yields /srv/kiosk2/.
QString CreatedDataFolder(const QString& sGiven) {
    const QString sFolder = QDir::cleanPath(QDir::current().absoluteFilePath(sGiven));
    // An empty value is refused before any folder is made, because the isEmpty test comes first.
    if (sGiven.isEmpty() || !QDir().mkpath(sFolder)) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(QStringLiteral("%1: cannot create the data folder \"%2\".")
                                    .arg(QCoreApplication::applicationName(), sFolder)));
        std::exit(EXIT_FAILURE);
    }
    // cleanPath strips any trailing slash, so one is added back as StartOptions expects.
    return sFolder.endsWith(QLatin1Char('/')) ? sFolder : sFolder + QLatin1Char('/');
}
} // namespace

StartOptions ReadCommandLine(int& argc, char* argv[]) {
    // The usage line, the version and the error texts need an application object; the program's
    // own one, which reaches the window system, comes after.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Attendra"));
    QCoreApplication::setApplicationVersion(GetVersionString());
    QCommandLineParser parser;
    DefineOptions(parser);
    parser.process(app);
    StartOptions options;
    options.bFullScreen = parser.isSet(kFullScreen);
    // Without --data-dir the folder stays empty, which means the documents folder.
    if (parser.isSet(kDataDir))
        options.sDataFolder = CreatedDataFolder(parser.value(kDataDir));
    return options;
}
