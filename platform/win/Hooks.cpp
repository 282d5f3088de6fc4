/*
 * Keeps the process-wide hook set and the test for headless running.
 */
#include "platform/win/Hooks.h"

#include <QGuiApplication>

win::Hooks& win::GetHooks()
{
    static Hooks hooks;
    return hooks;
}

namespace {
// A count, not a flag, so ScopedRealModalLoops objects can nest.
int g_realLoops = 0;
}

bool win::IsHeadless() { return g_realLoops == 0 && QGuiApplication::platformName() == QLatin1String("offscreen"); }

win::ScopedRealModalLoops::ScopedRealModalLoops() { ++g_realLoops; }
win::ScopedRealModalLoops::~ScopedRealModalLoops() { --g_realLoops; }
