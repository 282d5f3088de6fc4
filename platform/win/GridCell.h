#pragma once
// One cell of the grid kit: its text, state bits (GVIS_), drawing format (DT_ flags), colours,
// image, margin and a data value. A format, colour or margin left at its "default" value is
// taken from the grid's default cell of the cell's kind (fixed row, fixed column, both,
// neither). The grid owns its cells; a cell's type (plain or combo) can be changed with
// CGridCtrl::SetCellType, which carries the cell's attributes over.

#include "platform/win/WinTypes.h"

#include <memory>
#include <string>
#include <string_view>

constexpr COLORREF CLR_DEFAULT = 0xFF000000u;

class CGridCell
{
public:
    CGridCell() = default;
    virtual ~CGridCell() = default;
    CGridCell(const CGridCell&) = delete;
    CGridCell& operator=(const CGridCell&) = delete;

    void SetText(std::string_view text) { m_strText.assign(text); }
    void SwapText(std::string& text) { m_strText.swap(text); }
    const char* GetText() const { return m_strText.c_str(); }
    const std::string& Text() const { return m_strText; }
    void SetState(UINT nState) { m_nState = nState; }
    UINT GetState() const { return m_nState; }
    // UINT(-1): as the default cell.
    void SetFormat(UINT nFormat) { m_nFormat = nFormat; }
    UINT GetFormat() const { return m_nFormat; }
    void SetBackClr(COLORREF clr) { m_crBkClr = clr; }
    COLORREF GetBackClr() const { return m_crBkClr; }
    void SetTextClr(COLORREF clr) { m_crFgClr = clr; }
    COLORREF GetTextClr() const { return m_crFgClr; }
    void SetImage(int nImage) { m_nImage = nImage; }
    int GetImage() const { return m_nImage; }
    void SetData(LPARAM lParam) { m_lParam = lParam; }
    LPARAM GetData() const { return m_lParam; }
    // UINT(-1): as the default cell.
    void SetMargin(UINT nMargin) { m_nMargin = nMargin; }
    UINT GetMargin() const { return m_nMargin; }

    // True for cells edited by choosing from a list.
    virtual bool IsDropDown() const { return false; }
    // Text, state, format, colours, image, data and margin of another cell.
    void CopyFrom(const CGridCell& other);
    // Back to a new cell's state, keeping the text's buffer: a cell reused for another row.
    void Reset();

private:
    std::string m_strText;
    UINT m_nState = 0;
    UINT m_nFormat = UINT(-1);
    COLORREF m_crBkClr = CLR_DEFAULT;
    COLORREF m_crFgClr = CLR_DEFAULT;
    int m_nImage = -1;
    LPARAM m_lParam = 0;
    UINT m_nMargin = UINT(-1);
};
