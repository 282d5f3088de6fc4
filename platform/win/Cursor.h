#pragma once
// Cursors: the standard shapes by their Win32 ids, SetCursor for the window under the
// pointer, and the wait cursor.

#include "platform/win/WinTypes.h"

#include <QCursor>
#include <QImage>

struct GdiCursor
{
    QCursor cursor;
    QImage image; // icons: the picture
};

constexpr UINT_PTR IDC_ARROW = 32512;
constexpr UINT_PTR IDC_IBEAM = 32513;
constexpr UINT_PTR IDC_WAIT = 32514;
constexpr UINT_PTR IDC_CROSS = 32515;
constexpr UINT_PTR IDC_UPARROW = 32516;
constexpr UINT_PTR IDC_SIZENWSE = 32642;
constexpr UINT_PTR IDC_SIZENESW = 32643;
constexpr UINT_PTR IDC_SIZEWE = 32644;
constexpr UINT_PTR IDC_SIZENS = 32645;
constexpr UINT_PTR IDC_SIZEALL = 32646;
constexpr UINT_PTR IDC_NO = 32648;
constexpr UINT_PTR IDC_HAND = 32649;
constexpr UINT_PTR IDC_APPSTARTING = 32650;

// A standard cursor (module null) or an icon/cursor image registered by id in the module.
// Standard cursors are shared and never freed.
HCURSOR LoadCursor(HINSTANCE hInstance, UINT_PTR id);
HICON LoadIcon(HINSTANCE hInstance, UINT_PTR id);
// Sets the cursor of the window under the pointer; returns the previous one.
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
BOOL DestroyCursor(HCURSOR hCursor);
BOOL DestroyIcon(HICON hIcon);

// Shows the wait cursor over the whole program while it lives.
class CWaitCursor
{
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore();

private:
    bool m_bActive = true;
};
