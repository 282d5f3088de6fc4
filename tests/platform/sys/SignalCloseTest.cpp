/*
 * Raises SIGTERM and SIGHUP against the test process itself and checks that each one reaches the
 * installed callback a single time, while Qt events are processed and not inside raise().
 */
#include "platform/sys/SignalClose.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <csignal>
#include <vector>

TEST(SignalCloseTest, TermAndHupReachTheEventLoopAsCloseCalls)
{
    std::vector<int> received;
    ASSERT_TRUE(sys::InstallSignalClose([&](int signal) { received.push_back(signal); }));
    for (int signal : { SIGTERM, SIGHUP }) {
        const size_t before = received.size();
        ASSERT_EQ(::raise(signal), 0); // the process survives: the handler only queues
        EXPECT_EQ(received.size(), before) << "the close must wait for the event loop";
        QElapsedTimer timer;
        timer.start();
        // The wait gives up after two seconds, so a lost signal ends in the failed size check
        // below and not in a hang.
        while (received.size() == before && timer.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(received.size(), before + 1);
        EXPECT_EQ(received.back(), signal);
    }
    sys::RemoveSignalClose();
}
