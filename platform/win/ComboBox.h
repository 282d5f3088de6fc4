#pragma once
// The combo box ("ComboBox"): CBS_DROPDOWNLIST (choose only), CBS_DROPDOWN (editable) and
// CBS_SORT. Height rule: the window is as high as its selection field, whatever height the
// caller gives; the given height is the height of the open drop-down list. Reports
// CBN_SELCHANGE (user choices only), CBN_SELENDOK, CBN_EDITCHANGE, CBN_DROPDOWN,
// CBN_CLOSEUP, CBN_SETFOCUS and CBN_KILLFOCUS. Texts are GBK.

#include "platform/win/Wnd.h"

class CComboBox : public CWnd
{
public:
    CComboBox() = default;
    ~CComboBox() override = default;

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    using CWnd::Create;

    int AddString(std::string_view text);
    int InsertString(int nIndex, std::string_view text);
    int DeleteString(UINT nIndex);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    int GetLBText(int nIndex, std::string& text) const;
    std::string GetLBText(int nIndex) const;
    int GetLBTextLen(int nIndex) const;
    int FindString(int nStartAfter, std::string_view prefix) const;
    int FindStringExact(int nIndexStart, std::string_view text) const;
    int SelectString(int nStartAfter, std::string_view prefix);
    int SetItemData(int nIndex, UINT_PTR data);
    UINT_PTR GetItemData(int nIndex) const;
    BOOL GetDroppedState() const;
    void ShowDropDown(BOOL bShowIt = TRUE);
    void GetDroppedControlRect(LPRECT lprect) const;
    int GetDroppedHeight() const { return m_nDroppedHeight; }
    BOOL LimitText(int nMaxChars);
    // The height of the selection field for the window's font.
    int GetFieldHeight() const;

    const char* GetWindowClassName() const override { return "ComboBox"; }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parent) override;
    void ApplyText(const std::string& text) override;
    std::string ReadText() const override;
    void ApplyStyle(DWORD dwOldStyle, DWORD dwNewStyle) override;
    bool IsNativeControl() const override { return true; }
    void AdjustWindowSize(int& cx, int& cy) override;

private:
    int m_nDroppedHeight = 0;
};
