#pragma once
// Start-up timing to what a person sees: the milliseconds from the process's start to a
// window's first paint, taken once that paint has been drawn and flushed to the screen.
// Header-only and Qt-only, so the program's start-up probe and the bare Qt dialog the
// benchmark compares it with count the same way.

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <utility>

namespace firstpaint {

// Milliseconds since the process started, from the kernel's start time of the process.
inline long long MillisSinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = content.rfind(')');
    if (close == std::string::npos)
        return -1;
    // Field 22 (starttime) counted from the field after the command name (field 3).
    size_t pos = close + 2;
    for (int field = 3; field < 22 && pos != std::string::npos; ++field)
        pos = content.find(' ', pos) + 1;
    const unsigned long long start = std::strtoull(content.c_str() + pos, nullptr, 10);
    timespec boot {};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const long long nowMs = boot.tv_sec * 1000LL + boot.tv_nsec / 1000000;
    return nowMs - static_cast<long long>(start) * 1000 / sysconf(_SC_CLK_TCK);
}

// Calls `done` once, right after the shown top-level `window` first paints. A widget
// window paints inside the expose or update-request event of its native window (or an
// update request of its own), drawing and flushing the backing store before that event
// returns; so those events are delivered once more from here and `done` runs after the
// one during which the window received its first paint event.
class Watcher : public QObject
{
public:
    Watcher(QWidget* window, std::function<void()> done)
        : QObject(window)
        , m_widget(window)
        , m_handle(window->windowHandle())
        , m_done(std::move(done))
    {
        m_widget->installEventFilter(this);
        if (m_handle)
            m_handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint) {
            m_painted = true;
            return false;
        }
        const bool paints = event->type() == QEvent::UpdateRequest || (watched == m_handle && event->type() == QEvent::Expose);
        if (m_inside || !paints)
            return false;
        m_inside = true;
        QCoreApplication::sendEvent(watched, event);
        m_inside = false;
        if (m_painted) {
            m_widget->removeEventFilter(this);
            if (m_handle)
                m_handle->removeEventFilter(this);
            deleteLater();
            m_done();
        }
        return true;
    }

private:
    QPointer<QWidget> m_widget;
    QPointer<QWindow> m_handle;
    std::function<void()> m_done;
    bool m_inside = false;
    bool m_painted = false;
};

inline void WhenFirstPainted(QWidget* window, std::function<void()> done)
{
    new Watcher(window, std::move(done));
}

} // namespace firstpaint
