/*
 * Declares a tree window whose item handles are the Qt item pointers themselves, so a handle is
 * dead once its item is deleted. CWnd::CreateEx drives creation: it calls the CreateWidget
 * override for the Qt tree, attaches it, then passes the style bits to ApplyStyle. Messages that
 * no handler takes end in the DefWindowProc override. The image list is shared by the items and
 * held as a plain pointer.
 */
#pragma once
// The tree control ("SysTreeView32") over QTreeWidget. Items are HTREEITEMs with GBK text,
// item data and image indexes into the normal image list. A change of the selected item,
// by the user or by SelectItem, sends TVN_SELCHANGED (NMTREEVIEW); clicks send NM_CLICK,
// NM_DBLCLK and NM_RCLICK; expanding sends TVN_ITEMEXPANDED. Client coordinates are those
// of the item area.

#include "platform/win/Wnd.h"

#include <string>

class QTreeWidget;
class QTreeWidgetItem;
class CImageList;

using HTREEITEM = QTreeWidgetItem*;
// These four values mark places, not items. They are tiny negative addresses that no real item
// has, so compare them before a handle is dereferenced. They are inline const because a
// reinterpret_cast cannot be part of a constexpr value.
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x10000));
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFE));
inline const HTREEITEM TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFD));

constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
// The value 3 is also TVE_COLLAPSE | TVE_EXPAND, so compare the code for equality; a test with &
// would take a toggle for a collapse.
constexpr UINT TVE_TOGGLE = 0x0003;
constexpr UINT TVGN_ROOT = 0x0000;
constexpr UINT TVGN_NEXT = 0x0001;
constexpr UINT TVGN_PREVIOUS = 0x0002;
constexpr UINT TVGN_PARENT = 0x0003;
constexpr UINT TVGN_CHILD = 0x0004;
constexpr UINT TVGN_CARET = 0x0009;
constexpr int TVSIL_NORMAL = 0;
// Several bits at once (0x40, 0x04 and 0x02), so a test with & is true as soon as one of them is
// set.
constexpr UINT TVHT_ONITEM = 0x0046;
constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVC_UNKNOWN = 0;
constexpr UINT TVC_BYMOUSE = 1;
constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;

// The TVIF_ bits in mask tell which of the other fields count.
struct TVITEM
{
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    char* pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
};

// The NMHDR must stay the first member: NotifyParent sends its address as the LPARAM, and the
// receiver casts that back to the larger struct.
struct NMTREEVIEW
{
    NMHDR hdr;
    UINT action;
    TVITEM itemOld;
    TVITEM itemNew;
    POINT ptDrag;
};
using LPNMTREEVIEW = NMTREEVIEW*;

class CTreeCtrl : public CWnd
{
public:
    CTreeCtrl() = default;
    ~CTreeCtrl() override = default;

    // This overload would hide the base class's Create functions, which is why the using line
    // follows it.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    using CWnd::Create;

    HTREEITEM InsertItem(std::string_view text, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
    HTREEITEM InsertItem(std::string_view text, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                         HTREEITEM hInsertAfter = TVI_LAST);
    BOOL DeleteItem(HTREEITEM hItem);
    BOOL DeleteAllItems();
    UINT GetCount() const;
    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM hItem) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const;
    HTREEITEM GetParentItem(HTREEITEM hItem) const;
    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const;
    HTREEITEM GetSelectedItem() const;
    BOOL SelectItem(HTREEITEM hItem);
    BOOL ItemHasChildren(HTREEITEM hItem) const;
    std::string GetItemText(HTREEITEM hItem) const;
    BOOL SetItemText(HTREEITEM hItem, std::string_view text);
    UINT_PTR GetItemData(HTREEITEM hItem) const;
    BOOL SetItemData(HTREEITEM hItem, UINT_PTR dwData);
    BOOL GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const;
    BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage);
    BOOL Expand(HTREEITEM hItem, UINT nCode);
    BOOL EnsureVisible(HTREEITEM hItem);
    BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;
    HTREEITEM HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    BOOL SortChildren(HTREEITEM hItem);
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    // The list type is ignored, as there is one list for the whole control.
    CImageList* GetImageList(int) const { return m_pImageList; }

    const char* GetWindowClassName() const override { return "SysTreeView32"; }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parent) override;
    void ApplyStyle(DWORD dwOldStyle, DWORD dwNewStyle) override;
    // Makes the base DefWindowProc leave WM_ERASEBKGND alone, so no class background is painted
    // over the Qt tree.
    bool IsNativeControl() const override { return true; }

private:
    QTreeWidget* Tree() const;
    void ApplyIcon(HTREEITEM hItem) const;
    // Borrowed: the defaulted destructor does not delete it, so the list has to outlive its use
    // here.
    CImageList* m_pImageList = nullptr;
};
