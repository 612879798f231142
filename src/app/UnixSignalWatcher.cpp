/*
 * Turns SIGTERM, SIGINT and SIGHUP into a Qt signal using a socket pair. The handler writes the
 * signal number as one byte to one end. A notifier on the other end calls ReadSignal on the UI
 * thread, and ReadSignal emits TerminationRequested.
 */
#include "app/UnixSignalWatcher.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Kept at file scope because a signal handler receives no object; -1 marks the pair as closed.
int g_signalPipe[2] = {-1, -1};

extern "C" void ForwardSignal(int signalNumber) {
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Only async-signal-safe work here; the UI thread reads the byte.
    [[maybe_unused]] ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}
} // namespace

UnixSignalWatcher::UnixSignalWatcher(QObject* parent) : QObject(parent) {
    // If the pair cannot be created, no handlers are installed and the three signals keep their
    // default actions.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    ::fcntl(g_signalPipe[1], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnixSignalWatcher::ReadSignal);

    struct sigaction action = {};
    action.sa_handler = ForwardSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls restart instead of failing.
    action.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signalNumber, &action, nullptr);
}

// Default actions come back before the pair closes, so no handler writes to a closed descriptor.
UnixSignalWatcher::~UnixSignalWatcher() {
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        ::signal(signalNumber, SIG_DFL);
    if (g_signalPipe[0] >= 0) {
        ::close(g_signalPipe[0]);
        ::close(g_signalPipe[1]);
        g_signalPipe[0] = g_signalPipe[1] = -1;
    }
}

void UnixSignalWatcher::ReadSignal() {
    unsigned char byte = 0;
    if (::read(g_signalPipe[0], &byte, 1) == 1)
        Q_EMIT TerminationRequested(byte);
}
