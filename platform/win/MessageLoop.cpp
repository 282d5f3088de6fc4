#include "platform/win/MessageLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {
bool g_quit = false;
int g_code = 0;

std::vector<win::NestedLoop*> g_loops;
std::vector<std::function<bool()>> g_retries;
bool g_soonScheduled = false;
bool g_laterScheduled = false;
bool g_closePending = false;
std::function<void()> g_close;

// A task that still waits is tried again this often: a loop outside the layer's (one of
// Qt's own) may have taken the turn meant for it.
constexpr int kRetryMs = 50;

void ScheduleRetries(bool soon);

void RunRetries()
{
    std::vector<std::function<bool()>> tasks;
    tasks.swap(g_retries);
    std::vector<std::function<bool()>> waiting;
    for (auto& task : tasks)
        if (!task())
            waiting.push_back(std::move(task));
    // Tasks added while these ran come after the ones that were already waiting.
    for (auto& task : g_retries)
        waiting.push_back(std::move(task));
    g_retries.swap(waiting);
    ScheduleRetries(false);
}

// Only from the event loop: a task run from the handler that asked for it would find
// that handler still on the stack.
void ScheduleRetries(bool soon)
{
    if (g_retries.empty() || !QCoreApplication::instance())
        return;
    bool& scheduled = soon ? g_soonScheduled : g_laterScheduled;
    if (scheduled)
        return;
    scheduled = true;
    QTimer::singleShot(soon ? 0 : kRetryMs, QCoreApplication::instance(), [soon] {
        (soon ? g_soonScheduled : g_laterScheduled) = false;
        RunRetries();
    });
}

} // namespace

int win::RunMessageLoop()
{
    if (g_quit)
        return g_code;
    return QCoreApplication::exec();
}

bool win::PumpMessages()
{
    {
        NestedLoop pumping;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return !g_quit && !g_closePending;
}

bool win::QuitRequested() { return g_quit; }

win::NestedLoop::NestedLoop(std::function<void()> cancel)
    : m_cancel(std::move(cancel))
{
    g_loops.push_back(this);
}

win::NestedLoop::~NestedLoop()
{
    std::erase(g_loops, this);
    ScheduleRetries(true);
}

int win::NestedLoopDepth() { return int(g_loops.size()); }

void win::CancelNestedLoops()
{
    // A cancel routine may end (and so remove) other loops: walk a copy, checking each
    // entry is still open.
    const std::vector<NestedLoop*> open = g_loops;
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        if (std::find(g_loops.begin(), g_loops.end(), *it) == g_loops.end())
            continue;
        std::function<void()> cancel = std::move((*it)->m_cancel);
        (*it)->m_cancel = nullptr;
        if (cancel)
            cancel();
    }
}

void win::RetryAfterNestedLoops(std::function<bool()> task)
{
    g_retries.push_back(std::move(task));
    ScheduleRetries(true);
}

void win::CloseWhenLoopsEnd(std::function<void()> close)
{
    g_close = std::move(close);
    if (!g_closePending) {
        g_closePending = true;
        RetryAfterNestedLoops([] {
            if (NestedLoopDepth() > 0)
                return false;
            std::function<void()> run = std::move(g_close);
            g_close = nullptr;
            // Still pending while it runs: a box asked for by a closing view must not
            // hold the close up.
            if (run)
                run();
            g_closePending = false;
            return true;
        });
    }
    CancelNestedLoops();
}

bool win::ClosePending() { return g_closePending; }

void PostQuitMessage(int nExitCode)
{
    g_quit = true;
    g_code = nExitCode;
    QTimer::singleShot(0, [nExitCode] { QCoreApplication::exit(nExitCode); });
}
