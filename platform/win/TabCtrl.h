#pragma once
// The tab control ("SysTabControl32"): a row of tabs over a framed page area. Page windows
// are children of the tab control placed by its user. A tab chosen by the user sends
// TCN_SELCHANGING and then TCN_SELCHANGE (WM_NOTIFY, reflected first); SetCurSel sends
// nothing. Item data (lParam) is kept per tab.

#include "platform/win/Wnd.h"

#include <string>

class CImageList;
class QTabBar;

constexpr UINT TCIF_TEXT = 0x0001;
constexpr UINT TCIF_IMAGE = 0x0002;
constexpr UINT TCIF_PARAM = 0x0008;

struct TCITEM
{
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    char* pszText; // GBK; on GetItem, a buffer of cchTextMax bytes
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};

class CTabCtrl : public CWnd
{
public:
    CTabCtrl() = default;
    ~CTabCtrl() override = default;

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    using CWnd::Create;

    LONG InsertItem(int nItem, std::string_view text);
    LONG InsertItem(UINT nMask, int nItem, std::string_view text, int nImage, LPARAM lParam);
    LONG InsertItem(int nItem, TCITEM* pTabCtrlItem);
    BOOL GetItem(int nItem, TCITEM* pTabCtrlItem) const;
    BOOL SetItem(int nItem, TCITEM* pTabCtrlItem);
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    int GetCurSel() const;
    int SetCurSel(int nItem);
    BOOL GetItemRect(int nItem, LPRECT lpRect) const;
    // With bLarger FALSE turns a window rectangle into its page area, else the reverse.
    void AdjustRect(BOOL bLarger, LPRECT lpRect) const;
    CImageList* SetImageList(CImageList* pImageList);
    std::string GetItemText(int nItem) const;

    const char* GetWindowClassName() const override { return "SysTabControl32"; }

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parent) override;
    bool IsNativeControl() const override { return true; }

private:
    QTabBar* Bar() const;
    CImageList* m_pImageList = nullptr;
};
