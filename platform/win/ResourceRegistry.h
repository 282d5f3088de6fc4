#pragma once
// Resources by module, in place of the resources compiled into each program and library:
// bitmaps (and icons) by id as Qt resource paths or image makers, menus by id as builder
// functions, dialog tables by id. Lookups search the current module first, then the main
// program's, as the class library's resource search does. A module is named by a string
// (HINSTANCE); null is the main program.

#include "platform/win/WinTypes.h"

#include <QImage>
#include <QString>

#include <functional>

class CMenu;

namespace win {

class CResourceRegistry
{
public:
    static void RegisterBitmap(HINSTANCE module, UINT id, const QString& path);
    static void RegisterBitmap(HINSTANCE module, UINT id, std::function<QImage()> make);
    static void RegisterMenu(HINSTANCE module, UINT id, std::function<void(CMenu&)> build);
    static void Unregister(HINSTANCE module);

    static QImage LoadBitmapImage(UINT id);
    static bool BuildMenu(UINT id, CMenu& menu);

    static HINSTANCE GetResourceHandle();
    static void SetResourceHandle(HINSTANCE module);
};

// Switches the current resource module for its lifetime, restoring the previous one on
// every exit.
class CModuleStateSwitch
{
public:
    explicit CModuleStateSwitch(HINSTANCE module)
        : m_previous(CResourceRegistry::GetResourceHandle())
    {
        CResourceRegistry::SetResourceHandle(module);
    }
    ~CModuleStateSwitch() { CResourceRegistry::SetResourceHandle(m_previous); }
    CModuleStateSwitch(const CModuleStateSwitch&) = delete;
    CModuleStateSwitch& operator=(const CModuleStateSwitch&) = delete;

private:
    HINSTANCE m_previous;
};

} // namespace win

inline HINSTANCE AfxGetResourceHandle() { return win::CResourceRegistry::GetResourceHandle(); }
inline void AfxSetResourceHandle(HINSTANCE module) { win::CResourceRegistry::SetResourceHandle(module); }
