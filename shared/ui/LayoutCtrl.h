#pragma once
// A plain child window that carries its own layout, paints its background in the
// user-interface colour and passes every command and notification of its children on to
// its parent. The toolbar row of every list view lives in one.

#include "shared/ui/Layout.h"
#include "platform/win/Wnd.h"


class CEdit;
class CImageButton;
class CLabelCtrl;

class CLayoutCtrl : public CWnd
{
public:
    CLayoutCtrl();
    ~CLayoutCtrl() override;

    BOOL Create(const RECT& rect, CWnd* pParent, UINT id, DWORD style = WS_CHILD | WS_VISIBLE);
    using CWnd::Create;
    CLayoutRow* AddRow(int height, int flags);
    CImageButton* AddButton(CLayoutRow* pRow, const char* text, UINT id, int width, int flags);
    CLabelCtrl* AddLabel(CLayoutRow* pRow, const char* text, UINT id, int width, int flags);
    CEdit* AddEdit(CLayoutRow* pRow, UINT id, int width, int flags);

    COLORREF GetBackColor() const { return m_crBack; }

    CLayout m_layout;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnDestroy() override;

private:
    COLORREF m_crBack;
};

// Reads one colour of "uiprofile.ini" in the program folder: the decimal COLORREF of
// section/key (read as atoi reads it), or `fallback` when the key is missing or empty.
// Nothing writes the file.
COLORREF ReadUiColor(const char* section, const char* key, COLORREF fallback);

// Defaults of the grid colours, section "DataGrid" keys "BackColor" and "FixedColor".
constexpr COLORREF kDataGridBackColor = 15788232;  // red 200, green 232, blue 240
constexpr COLORREF kDataGridFixedColor = 14730375; // red 135, green 196, blue 224
