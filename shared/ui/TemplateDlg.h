#pragma once
// The base of every dialog built in code: a small in-memory dialog template (a resizable
// 280 x 160 dialog-unit frame with no controls) so the dialog runs modally, and its
// background. Derived dialogs build their controls with their own CLayout in
// OnInitDialog and lay them out on every resize.

#include "platform/win/Bitmap.h"
#include "platform/win/Dialog.h"


#include <string>

class CTemplateDlg : public CDialog
{
public:
    CTemplateDlg();
    ~CTemplateDlg() override;

    BOOL InitModalIndirect(CWnd* pParent);
    // Adds window styles (scroll bars, minimise and maximise boxes) to the template; call
    // before the dialog is created.
    void AddTemplateStyle(DWORD style);
    BOOL SetSize(int width, int height);
    // Where the layout keeps off the client area's edges: 7 dialog units on every side, as
    // in the resource dialogs.
    CRect GetContentMargins() const;
    // Grows the window around its centre (never shrinks it) until its client area is at
    // least this large.
    void EnsureClientSize(int cx, int cy);

    // The 28 bytes of the in-memory template: a DLGTEMPLATE and its empty menu, class and
    // title fields.
    const unsigned char* GetTemplate() const { return m_template; }
    static constexpr size_t kTemplateSize = 28;

    std::string m_strPicturePath;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;

    CBitmap m_bmpBack;
    COLORREF m_crBack;

private:
    alignas(4) unsigned char m_template[kTemplateSize];
};
