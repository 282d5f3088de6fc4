/*
 * Keeps a menu as a tree of items in which each popup is owned by its item, and shows that tree
 * through Qt. Items come in one by one, from a table or from a resource, and are later looked up
 * by position in one menu or by command id through the nested popups. For display, TrackPopupMenu
 * has ToQMenu build a throwaway Qt menu and waits for the choice, whereas FillQtMenu wires a
 * lasting menu or bar to callbacks and refills its popups on each opening. State changes touch
 * only the items here, so a Qt menu shows them once it is built or filled again.
 */
#include "platform/win/Menu.h"

#include "platform/text/Gbk.h"
#include "platform/win/Hooks.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Messages.h"
#include "platform/win/ResourceRegistry.h"
#include "platform/win/Styles.h"
#include "platform/win/Wnd.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <functional>

CMenu::CMenu(const CMenu& other) { *this = other; }

// Items hold their popup in a unique_ptr and can't be copied as they are, so each is rebuilt and
// its popup cloned, which recurses through this operator. The two trees share nothing afterwards.
CMenu& CMenu::operator=(const CMenu& other)
{
    if (this == &other)
        return *this;
    m_items.clear();
    m_bCreated = other.m_bCreated;
    for (const Item& it : other.m_items) {
        Item copy;
        copy.flags = it.flags;
        copy.id = it.id;
        copy.text = it.text;
        if (it.popup)
            copy.popup = std::make_unique<CMenu>(*it.popup);
        m_items.push_back(std::move(copy));
    }
    return *this;
}

BOOL CMenu::CreateMenu()
{
    if (m_bCreated)
        return FALSE;
    m_bCreated = true;
    return TRUE;
}

BOOL CMenu::CreatePopupMenu() { return CreateMenu(); }

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    if (m_bCreated)
        return FALSE;
    // Built aside, so that a failed build leaves this menu uncreated and free for another try.
    CMenu built;
    built.CreateMenu();
    if (!win::CResourceRegistry::BuildMenu(nIDResource, built))
        return FALSE;
    *this = built;
    return TRUE;
}

BOOL CMenu::LoadMenuTable(const std::vector<MenuTableItem>& table)
{
    if (!m_bCreated)
        CreateMenu();
    // stack[d] is the menu that receives rows of depth d. For rows of depth 0 (popup), 1 and 0,
    // the stack grows to two entries after the first, the second lands in the popup, and the third
    // cuts the stack back to this menu.
    std::vector<CMenu*> stack { this };
    for (const MenuTableItem& row : table) {
        // A row may be one level deeper than the row before it only if that row was a popup. On a
        // bad depth the rows already added stay in the menu.
        if (row.depth < 0 || size_t(row.depth) >= stack.size())
            return FALSE;
        stack.resize(size_t(row.depth) + 1);
        CMenu* target = stack.back();
        Item item;
        item.flags = row.flags;
        item.id = row.id;
        item.text = row.text ? row.text : "";
        if (row.flags & MF_POPUP) {
            item.popup = std::make_unique<CMenu>();
            item.popup->CreatePopupMenu();
        }
        target->m_items.push_back(std::move(item));
        // The pointer is to the popup on the heap, so it stays good when m_items grows and moves
        // its items.
        if (row.flags & MF_POPUP)
            stack.push_back(target->m_items.back().popup.get());
    }
    return TRUE;
}

BOOL CMenu::DestroyMenu()
{
    if (!m_bCreated)
        return FALSE;
    m_items.clear();
    m_bCreated = false;
    return TRUE;
}

CMenu::Item CMenu::MakeItem(UINT nFlags, UINT_PTR nIDNewItem, std::string_view text)
{
    Item item;
    // MF_BYPOSITION only says how the caller's position is meant; it is no property of the item.
    item.flags = nFlags & ~MF_BYPOSITION;
    item.text = std::string(text);
    if (nFlags & MF_POPUP) {
        auto* src = reinterpret_cast<CMenu*>(nIDNewItem);
        // A null popup gives an empty one. The copy is marked created even if its source was not,
        // as AppendMenu and InsertMenu refuse a menu without that mark.
        item.popup = std::make_unique<CMenu>(src ? *src : CMenu());
        item.popup->m_bCreated = true;
    } else {
        item.id = UINT(nIDNewItem);
    }
    return item;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, std::string_view text)
{
    if (!m_bCreated)
        return FALSE;
    m_items.push_back(MakeItem(nFlags, nIDNewItem, text));
    return TRUE;
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, std::string_view text)
{
    if (!m_bCreated)
        return FALSE;
    size_t at = m_items.size();
    if (nFlags & MF_BYPOSITION) {
        // A position past the end appends.
        at = std::min<size_t>(nPosition, m_items.size());
    } else {
        // By id, only this menu's own commands are searched, not those in popups; an unknown id
        // leaves the item at the end.
        for (size_t i = 0; i < m_items.size(); ++i)
            if (!m_items[i].popup && m_items[i].id == nPosition) {
                at = i;
                break;
            }
    }
    m_items.insert(m_items.begin() + std::ptrdiff_t(at), MakeItem(nFlags, nIDNewItem, text));
    return TRUE;
}

CMenu::Item* CMenu::Find(UINT nIDOrPos, UINT nFlags)
{
    return const_cast<Item*>(static_cast<const CMenu*>(this)->Find(nIDOrPos, nFlags));
}

const CMenu::Item* CMenu::Find(UINT nIDOrPos, UINT nFlags) const
{
    if (nFlags & MF_BYPOSITION)
        return nIDOrPos < m_items.size() ? &m_items[nIDOrPos] : nullptr;
    // Depth first, so the first match in display order wins when an id occurs twice. Separators
    // are passed over, which keeps a search for id 0 from stopping at one, and a popup itself can
    // be found only by position.
    for (const Item& it : m_items) {
        if (!it.popup && !(it.flags & MF_SEPARATOR) && it.id == nIDOrPos)
            return &it;
        if (it.popup)
            if (const Item* inner = it.popup->Find(nIDOrPos, nFlags))
                return inner;
    }
    return nullptr;
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags)
{
    if (nFlags & MF_BYPOSITION) {
        if (nPosition >= m_items.size())
            return FALSE;
        m_items.erase(m_items.begin() + nPosition);
        return TRUE;
    }
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (!m_items[i].popup && m_items[i].id == nPosition) {
            m_items.erase(m_items.begin() + std::ptrdiff_t(i));
            return TRUE;
        }
        // Popups are searched in turn and the first match ends the search, so one call deletes at
        // most one item. A popup as a whole goes only by position.
        if (m_items[i].popup && m_items[i].popup->DeleteMenu(nPosition, nFlags))
            return TRUE;
    }
    return FALSE;
}

UINT CMenu::GetMenuItemID(int nPos) const
{
    if (nPos < 0 || size_t(nPos) >= m_items.size())
        return 0xFFFFFFFFu;
    const Item& it = m_items[size_t(nPos)];
    if (it.popup)
        return 0xFFFFFFFFu;
    return (it.flags & MF_SEPARATOR) ? 0 : it.id;
}

CMenu* CMenu::GetSubMenu(int nPos) const
{
    if (nPos < 0 || size_t(nPos) >= m_items.size())
        return nullptr;
    // Null for a plain item. The item keeps ownership, so the pointer ends with the item or when
    // this menu is destroyed or assigned to.
    return m_items[size_t(nPos)].popup.get();
}

int CMenu::GetMenuString(UINT nIDItem, std::string& text, UINT nFlags) const
{
    const Item* it = Find(nIDItem, nFlags);
    text = it ? it->text : std::string();
    return int(text.size());
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    const Item* it = Find(nID, nFlags);
    return it ? (it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP)) : 0xFFFFFFFFu;
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    // nEnable serves twice: its MF_BYPOSITION bit steers the lookup, and its grey and disabled
    // bits become the new state. With neither of those set the item is enabled.
    Item* it = Find(nIDEnableItem, nEnable);
    if (!it)
        return 0xFFFFFFFFu;
    UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (nEnable & (MF_GRAYED | MF_DISABLED));
    return old;
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
    Item* it = Find(nIDCheckItem, nCheck);
    if (!it)
        return 0xFFFFFFFFu;
    UINT old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (nCheck & MF_CHECKED);
    return old;
}

QMenu* CMenu::ToQMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    // A std::function rather than auto, because the lambda has to call itself for nested popups.
    std::function<void(const CMenu&, QMenu*)> fill = [&](const CMenu& src, QMenu* dst) {
        for (const Item& it : src.m_items) {
            if (it.flags & MF_SEPARATOR) {
                dst->addSeparator();
            } else if (it.popup) {
                fill(*it.popup, dst->addMenu(text::ToQString(it.text)));
            } else {
                QAction* a = dst->addAction(text::ToQString(it.text));
                // TrackPopupMenu reads the chosen command back from this data.
                a->setData(it.id);
                a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
                if (it.flags & MF_CHECKED) {
                    a->setCheckable(true);
                    a->setChecked(true);
                }
            }
        }
    };
    fill(*this, menu);
    return menu;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT)
{
    UINT chosen = 0;
    bool cancelled = false;
    if (win::ClosePending()) {
        // A closing program opens no menu.
    } else if (win::GetHooks().popupMenu) {
        win::NestedLoop nested([&cancelled] { cancelled = true; });
        chosen = win::GetHooks().popupMenu(win::PopupMenuRequest { this, nFlags, x, y, pWnd });
    } else if (!win::IsHeadless()) {
        // Declared before the nested loop, so it is destroyed after it: the cancel routine is
        // unregistered while the menu it closes still exists.
        std::unique_ptr<QMenu> menu(ToQMenu(pWnd ? pWnd->GetSafeHwnd() : nullptr));
        win::NestedLoop nested([&cancelled, &menu] {
            cancelled = true;
            menu->close();
        });
        QAction* a = menu->exec(QPoint(x, y));
        // Dismissing the menu yields no action and counts as command 0, so an item with id 0 can't
        // be told from no choice.
        chosen = a ? a->data().toUInt() : 0;
    }
    // A choice made while the loop was being cancelled is dropped, so no command reaches a program
    // that is closing.
    if (cancelled)
        chosen = 0;
    if (nFlags & TPM_RETURNCMD)
        return BOOL(chosen);
    if (chosen && pWnd)
        pWnd->PostMessage(WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return chosen != 0;
}

void CMenu::FillQtMenu(QWidget* target, const std::function<void(UINT)>& onCommand,
                       const std::function<void(CMenu*)>& onInitPopup)
{
    auto* menu = qobject_cast<QMenu*>(target);
    auto* bar = qobject_cast<QMenuBar*>(target);
    if (!menu && !bar)
        return;
    if (menu)
        menu->clear();
    else
        bar->clear();
    for (Item& it : m_items) {
        QString label = text::ToQString(it.text);
        if (it.flags & MF_SEPARATOR) {
            if (menu)
                menu->addSeparator();
            else
                bar->addSeparator();
        } else if (it.popup) {
            QMenu* sub = menu ? menu->addMenu(label) : bar->addMenu(label);
            // The handler below keeps this raw pointer, so the popup must live as long as the Qt
            // submenu can open; after items are removed or replaced, the Qt menu has to be filled
            // again first.
            CMenu* popup = it.popup.get();
            popup->FillQtMenu(sub, onCommand, onInitPopup);
            // The callbacks are captured by value since the references end with this call.
            // onInitPopup goes before the refill so that the new actions pick up the flags it
            // changed.
            QObject::connect(sub, &QMenu::aboutToShow, sub, [popup, sub, onCommand, onInitPopup] {
                if (onInitPopup)
                    onInitPopup(popup);
                popup->FillQtMenu(sub, onCommand, onInitPopup);
            });
        } else {
            QAction* a = menu ? menu->addAction(label) : bar->addAction(label);
            a->setData(it.id);
            a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            if (it.flags & MF_CHECKED) {
                a->setCheckable(true);
                a->setChecked(true);
            }
            // Copied out, because the item may be gone by the time the action fires.
            UINT id = it.id;
            QObject::connect(a, &QAction::triggered, a, [onCommand, id] {
                if (onCommand)
                    onCommand(id);
            });
        }
    }
}
