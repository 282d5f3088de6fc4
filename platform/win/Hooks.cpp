#include "platform/win/Hooks.h"

#include <QGuiApplication>

win::Hooks& win::GetHooks()
{
    static Hooks hooks;
    return hooks;
}

bool win::IsHeadless() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }
