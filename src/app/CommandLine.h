#pragma once

#include <QString>

// How this run starts, as the command line asks.
struct StartOptions {
    bool bFullScreen = false;
    // The data folder, absolute and with a trailing separator; empty for the documents folder's.
    QString sDataFolder;
};

// Reads the arguments before any window system is reached: --help and --version print their
// text and end the program, as does an option it does not know or a data folder that cannot be
// created, with a message on the error output. So all of these work without a display.
StartOptions ReadCommandLine(int& argc, char* argv[]);
