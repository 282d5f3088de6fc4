/*
 * Presents a QTreeWidget through the Win32 tree calls, with a handle being the QTreeWidgetItem
 * pointer itself. Each item carries its user data and two image numbers in Qt data roles, and
 * ApplyIcon turns those numbers into an icon whenever an image list is set. Qt's signals for
 * selection and expansion become notifications to the parent, and mouse messages add the click
 * ones. Some handles are mere markers such as TVI_ROOT, so methods sort these out before using a
 * handle as an item.
 */
#include "platform/win/TreeCtrl.h"

#include "platform/text/Gbk.h"
#include "platform/win/ImageList.h"

#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QTreeWidget>

#include <functional>

namespace {

// Keys for the values kept in column 0 of an item. The image numbers are stored beside the icon so
// that it can be made again from another list.
constexpr int kDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kSelImageRole = Qt::UserRole + 2;

// True for the marker handles, which do not point to an item; calling a method through one would
// be an invalid access.
bool IsSpecial(HTREEITEM h) { return h == TVI_ROOT || h == TVI_FIRST || h == TVI_LAST || h == TVI_SORT; }

// Fills the item record for a notification. A null handle gives zeros, which happens when nothing
// was selected before or nothing is selected now.
TVITEM Describe(HTREEITEM h)
{
    TVITEM item {};
    item.mask = TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = h;
    if (h) {
        item.lParam = LPARAM(h->data(0, kDataRole).toLongLong());
        item.iImage = h->data(0, kImageRole).toInt();
        item.iSelectedImage = h->data(0, kSelImageRole).toInt();
        item.cChildren = h->childCount();
    }
    return item;
}

} // namespace

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, "SysTreeView32", "", dwStyle | WS_CHILD, rect, pParentWnd, nID, nullptr);
}

QWidget* CTreeCtrl::CreateWidget(const CREATESTRUCT&, QWidget* parent)
{
    auto* tree = new QTreeWidget(parent);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setExpandsOnDoubleClick(true);
    // Used until SetImageList replaces it with the size of the list's images.
    tree->setIconSize(QSize(16, 16));
    // Input and painting of the item area come through the window's client part.
    m_pClient = tree->viewport();
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree,
                     [tree](QTreeWidgetItem* now, QTreeWidgetItem* before) {
                         // The control is looked up from the widget at each signal; when none is
                         // attached any more, nothing is sent.
                         CWnd* wnd = CWnd::FromHandle(tree);
                         if (!wnd)
                             return;
                         NMTREEVIEW nm {};
                         nm.hdr = NMHDR { tree, UINT_PTR(wnd->GetDlgCtrlID()), TVN_SELCHANGED };
                         nm.action = TVC_UNKNOWN;
                         nm.itemOld = Describe(before);
                         nm.itemNew = Describe(now);
                         // The record lives on the stack, so a handler may read it during this
                         // call but must not keep its address.
                         wnd->NotifyParent(&nm.hdr);
                     });
    // Serves both signals. Qt has updated the item's state by the time it emits them, so
    // isExpanded tells which one happened.
    auto expanded = [tree](QTreeWidgetItem* item) {
        CWnd* wnd = CWnd::FromHandle(tree);
        if (!wnd)
            return;
        NMTREEVIEW nm {};
        nm.hdr = NMHDR { tree, UINT_PTR(wnd->GetDlgCtrlID()), TVN_ITEMEXPANDED };
        nm.action = item->isExpanded() ? TVE_EXPAND : TVE_COLLAPSE;
        nm.itemNew = Describe(item);
        wnd->NotifyParent(&nm.hdr);
    };
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree, expanded);
    QObject::connect(tree, &QTreeWidget::itemCollapsed, tree, expanded);
    return tree;
}

// Null before creation and after the widget is gone; the methods that need the widget test for
// this.
QTreeWidget* CTreeCtrl::Tree() const { return qobject_cast<QTreeWidget*>(m_hWnd.data()); }

void CTreeCtrl::ApplyStyle(DWORD, DWORD dwNewStyle)
{
    if (QTreeWidget* tree = Tree()) {
        tree->setRootIsDecorated((dwNewStyle & TVS_LINESATROOT) != 0);
        tree->setFrameStyle((dwNewStyle & WS_BORDER) || (m_dwExStyle & WS_EX_CLIENTEDGE)
                                ? (QFrame::StyledPanel | QFrame::Sunken)
                                : QFrame::NoFrame);
        // Without WS_TABSTOP the tree still takes focus by a click but is skipped by the Tab key.
        tree->setFocusPolicy((dwNewStyle & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

// Makes one icon with two pictures, and Qt chooses the second while the item is selected. Without
// an image list the item's icon is left as it is.
void CTreeCtrl::ApplyIcon(HTREEITEM h) const
{
    if (!h || !m_pImageList)
        return;
    int image = h->data(0, kImageRole).toInt();
    int selected = h->data(0, kSelImageRole).toInt();
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(m_pImageList->GetImage(image)), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(m_pImageList->GetImage(selected)), QIcon::Selected);
    h->setIcon(0, icon);
}

HTREEITEM CTreeCtrl::InsertItem(std::string_view text, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    return InsertItem(text, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(std::string_view text, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter)
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return nullptr;
    // The item starts without a parent and is attached only once its place is known; from then on
    // the tree owns it.
    auto* item = new QTreeWidgetItem;
    item->setText(0, text::ToQString(text));
    item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(0));
    item->setData(0, kImageRole, nImage);
    item->setData(0, kSelImageRole, nSelectedImage);
    // Keeps a change of the current item caused by the insertion from being sent as
    // TVN_SELCHANGED.
    QSignalBlocker block(tree);
    // A null parent and TVI_ROOT both mean the top level, which Qt handles through the tree and
    // not through an item.
    bool root = !hParent || hParent == TVI_ROOT;
    int count = root ? tree->topLevelItemCount() : hParent->childCount();
    // The end is the default: it serves TVI_LAST, a null hInsertAfter and a sibling that is not
    // found under this parent.
    int at = count;
    if (hInsertAfter == TVI_FIRST) {
        at = 0;
    } else if (hInsertAfter == TVI_SORT) {
        // Stops at the first sibling that sorts after the new text, which relies on the siblings
        // being in order already. Between "Apple" and "Pear", "Mango" passes the first and stops
        // at the second, so it goes in at 1. Equal texts go after the existing ones.
        at = 0;
        while (at < count) {
            QTreeWidgetItem* sibling = root ? tree->topLevelItem(at) : hParent->child(at);
            if (text::CompareNoCase(text::FromQString(sibling->text(0)), text) > 0)
                break;
            ++at;
        }
    } else if (hInsertAfter && !IsSpecial(hInsertAfter)) {
        int idx = root ? tree->indexOfTopLevelItem(hInsertAfter) : hParent->indexOfChild(hInsertAfter);
        if (idx >= 0)
            at = idx + 1;
    }
    if (root)
        tree->insertTopLevelItem(at, item);
    else
        hParent->insertChild(at, item);
    ApplyIcon(item);
    return item;
}

// Deletes the item together with everything below it, so handles into that branch must not be used
// afterwards. TVI_ROOT empties the whole tree.
BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem)
{
    if (!Tree())
        return FALSE;
    if (hItem == TVI_ROOT)
        return DeleteAllItems();
    if (!hItem || IsSpecial(hItem))
        return FALSE;
    // The item's destructor takes it out of the tree. Signals are not blocked here, unlike in
    // DeleteAllItems, so removing the current item can notify the parent.
    delete hItem;
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems()
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return FALSE;
    // Without this, clearing a tree with a selection would report a selection change.
    QSignalBlocker block(tree);
    tree->clear();
    return TRUE;
}

UINT CTreeCtrl::GetCount() const
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return 0;
    UINT n = 0;
    // A std::function is used because the lambda has to call itself by name. Items under collapsed
    // parents are counted too.
    std::function<void(QTreeWidgetItem*)> count = [&](QTreeWidgetItem* item) {
        ++n;
        for (int i = 0; i < item->childCount(); ++i)
            count(item->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        count(tree->topLevelItem(i));
    return n;
}

HTREEITEM CTreeCtrl::GetRootItem() const
{
    QTreeWidget* tree = Tree();
    return tree && tree->topLevelItemCount() ? tree->topLevelItem(0) : nullptr;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const
{
    // The root marker has no item of its own, so its first child is the first top-level item.
    if (!hItem || hItem == TVI_ROOT)
        return GetRootItem();
    return hItem->childCount() ? hItem->child(0) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const
{
    QTreeWidget* tree = Tree();
    if (!tree || !hItem || IsSpecial(hItem))
        return nullptr;
    // A top-level item has no parent in Qt, so its index and neighbours come from the tree
    // instead.
    QTreeWidgetItem* parent = hItem->parent();
    int idx = parent ? parent->indexOfChild(hItem) : tree->indexOfTopLevelItem(hItem);
    int count = parent ? parent->childCount() : tree->topLevelItemCount();
    if (idx < 0 || idx + 1 >= count)
        return nullptr;
    return parent ? parent->child(idx + 1) : tree->topLevelItem(idx + 1);
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM hItem) const
{
    QTreeWidget* tree = Tree();
    if (!tree || !hItem || IsSpecial(hItem))
        return nullptr;
    QTreeWidgetItem* parent = hItem->parent();
    int idx = parent ? parent->indexOfChild(hItem) : tree->indexOfTopLevelItem(hItem);
    // Covers the first item, index 0, and one that is not found, index -1.
    if (idx <= 0)
        return nullptr;
    return parent ? parent->child(idx - 1) : tree->topLevelItem(idx - 1);
}

// A top-level item gives null, not TVI_ROOT, so a walk upwards ends on null.
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const
{
    return hItem && !IsSpecial(hItem) ? hItem->parent() : nullptr;
}

// Sends each code to the matching method. hItem plays no part for TVGN_ROOT and TVGN_CARET.
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const
{
    switch (nCode) {
    case TVGN_ROOT: return GetRootItem();
    case TVGN_NEXT: return GetNextSiblingItem(hItem);
    case TVGN_PREVIOUS: return GetPrevSiblingItem(hItem);
    case TVGN_PARENT: return GetParentItem(hItem);
    case TVGN_CHILD: return GetChildItem(hItem);
    case TVGN_CARET: return GetSelectedItem();
    default: return nullptr;
    }
}

HTREEITEM CTreeCtrl::GetSelectedItem() const { return Tree() ? Tree()->currentItem() : nullptr; }

// Null is allowed and clears the current item; the marker handles are refused. Signals stay on, so
// a real change sends TVN_SELCHANGED before this returns, unlike CTabCtrl::SetCurSel.
BOOL CTreeCtrl::SelectItem(HTREEITEM hItem)
{
    QTreeWidget* tree = Tree();
    if (!tree || (hItem && IsSpecial(hItem)))
        return FALSE;
    tree->setCurrentItem(hItem);
    // Current and selected are separate states in Qt, and the highlight follows the selected one.
    if (hItem)
        hItem->setSelected(true);
    return TRUE;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    if (!hItem || hItem == TVI_ROOT)
        return GetRootItem() != nullptr;
    return !IsSpecial(hItem) && hItem->childCount() > 0;
}

std::string CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    return hItem && !IsSpecial(hItem) ? text::FromQString(hItem->text(0)) : std::string();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, std::string_view text)
{
    if (!hItem || IsSpecial(hItem))
        return FALSE;
    hItem->setText(0, text::ToQString(text));
    return TRUE;
}

// Zero means either that no data was set or that the handle is not an item.
UINT_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    return hItem && !IsSpecial(hItem) ? UINT_PTR(hItem->data(0, kDataRole).toULongLong()) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, UINT_PTR dwData)
{
    if (!hItem || IsSpecial(hItem))
        return FALSE;
    hItem->setData(0, kDataRole, QVariant::fromValue<qulonglong>(dwData));
    return TRUE;
}

// On FALSE the two outputs are left unchanged.
BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const
{
    if (!hItem || IsSpecial(hItem))
        return FALSE;
    nImage = hItem->data(0, kImageRole).toInt();
    nSelectedImage = hItem->data(0, kSelImageRole).toInt();
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage)
{
    if (!hItem || IsSpecial(hItem))
        return FALSE;
    // The numbers are stored even when there is no image list yet; SetImageList builds the icons
    // from them later.
    hItem->setData(0, kImageRole, nImage);
    hItem->setData(0, kSelImageRole, nSelectedImage);
    ApplyIcon(hItem);
    return TRUE;
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode)
{
    if (!hItem || IsSpecial(hItem))
        return FALSE;
    // Only the low two bits choose the action, so further flag bits in nCode have no effect.
    switch (nCode & 3) {
    case TVE_EXPAND: hItem->setExpanded(true); break;
    case TVE_COLLAPSE: hItem->setExpanded(false); break;
    case TVE_TOGGLE: hItem->setExpanded(!hItem->isExpanded()); break;
    default: return FALSE;
    }
    return TRUE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem)
{
    if (!Tree() || !hItem || IsSpecial(hItem))
        return FALSE;
    // Qt opens collapsed parents to reach the item, which can send TVN_ITEMEXPANDED.
    Tree()->scrollToItem(hItem);
    return TRUE;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL) const
{
    if (!Tree() || !hItem || IsSpecial(hItem) || !lpRect)
        return FALSE;
    QRect r = Tree()->visualItemRect(hItem);
    // Qt gives an empty rectangle for an item that is not laid out, such as one under a collapsed
    // parent.
    if (r.isEmpty())
        return FALSE;
    *lpRect = RECT { r.left(), r.top(), r.left() + r.width(), r.top() + r.height() };
    return TRUE;
}

// The point is in coordinates of the item area, without the frame. The flags tell only whether an
// item was hit, not which part of it.
HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    HTREEITEM item = Tree() ? Tree()->itemAt(QPoint(pt.x, pt.y)) : nullptr;
    if (pFlags)
        *pFlags = item ? TVHT_ONITEM : TVHT_NOWHERE;
    return item;
}

BOOL CTreeCtrl::SortChildren(HTREEITEM hItem)
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return FALSE;
    // The order here is Qt's own item comparison, not the text::CompareNoCase order that TVI_SORT
    // uses on insertion.
    if (!hItem || hItem == TVI_ROOT)
        tree->sortItems(0, Qt::AscendingOrder);
    else if (!IsSpecial(hItem))
        hItem->sortChildren(0, Qt::AscendingOrder);
    return TRUE;
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int)
{
    CImageList* old = m_pImageList;
    // Set before the walk below because ApplyIcon reads it. The list is not owned and has to stay
    // alive while it is set.
    m_pImageList = pImageList;
    QTreeWidget* tree = Tree();
    if (tree) {
        if (pImageList)
            tree->setIconSize(QSize(pImageList->GetImageSize().cx, pImageList->GetImageSize().cy));
        // Existing icons were drawn from the earlier list, so the whole tree is visited, collapsed
        // branches included. With a null list ApplyIcon returns at once and the old icons stay.
        std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
            ApplyIcon(item);
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i));
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            walk(tree->topLevelItem(i));
    }
    return old;
}

LRESULT CTreeCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base class handles the message first and the parent hears of the click afterwards. The
    // base result is what is returned, whatever the parent does with the notification.
    LRESULT r = CWnd::DefWindowProc(message, wParam, lParam);
    switch (message) {
    case WM_LBUTTONUP: NotifyParent(NM_CLICK); break;
    case WM_LBUTTONDBLCLK: NotifyParent(NM_DBLCLK); break;
    case WM_RBUTTONUP: NotifyParent(NM_RCLICK); break;
    default: break;
    }
    return r;
}
