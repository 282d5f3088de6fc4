/*
 * Turns SIGTERM and SIGHUP into a call made from Qt's event loop. The handler only writes the
 * signal number into a non-blocking pipe; a notifier on the read end then runs Deliver, which
 * calls the installed routine. The first install makes pipe and notifier, and later ones reuse
 * them until removal.
 */
#include "platform/sys/SignalClose.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace sys {

namespace {

int g_pipe[2] = { -1, -1 };
std::function<void(int)> g_onClose;
std::unique_ptr<QSocketNotifier> g_notifier;

void OnSignal(int signal)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // Nothing else is safe inside a signal handler; a full pipe already has a close pending.
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void Deliver()
{
    unsigned char byte = 0;
    int last = 0;
    // Ends when the pipe is empty, since reads do not block. Bytes 15 and 1 waiting together give
    // one call, with 1.
    while (::read(g_pipe[0], &byte, 1) == 1)
        last = byte;
    if (last && g_onClose) {
        // A copy: the routine may install another one or remove itself.
        auto onClose = g_onClose;
        onClose(last);
    }
}

} // namespace

bool InstallSignalClose(std::function<void(int)> onClose)
{
    g_onClose = std::move(onClose);
    if (g_pipe[0] < 0) {
        if (::pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
            return false;
        g_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
        QObject::connect(g_notifier.get(), &QSocketNotifier::activated, [] { Deliver(); });
    }
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &sa, nullptr) == 0 && ::sigaction(SIGHUP, &sa, nullptr) == 0;
}

void RemoveSignalClose()
{
    // Default handling returns before the pipe closes, so a later signal does not write to a
    // closed descriptor.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    g_onClose = nullptr;
    g_notifier.reset();
    if (g_pipe[0] >= 0) {
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
    }
}

} // namespace sys
