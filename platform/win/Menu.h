#pragma once
// Menus built in code: items (command id, GBK text, flags) and nested popups. A menu owns
// its popups; appending a popup copies it. TrackPopupMenu asks win::Hooks::popupMenu
// first; with TPM_RETURNCMD it returns the chosen command, otherwise it posts WM_COMMAND
// with that command to the owner window.

#include "platform/win/WinTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QMenu;

// One line of a menu table: depth 0 items belong to the menu itself, depth 1 to the popup
// above them, and so on. A popup is an item with MF_POPUP; a separator has MF_SEPARATOR.
struct MenuTableItem
{
    int depth;
    UINT flags;
    UINT id;
    const char* text; // GBK
};

class CMenu
{
public:
    CMenu() = default;
    ~CMenu() = default;
    CMenu(const CMenu& other);
    CMenu& operator=(const CMenu& other);

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL LoadMenu(UINT nIDResource);
    BOOL LoadMenuTable(const std::vector<MenuTableItem>& table);
    BOOL DestroyMenu();
    HMENU GetSafeHmenu() const { return m_bCreated ? const_cast<CMenu*>(this) : nullptr; }
    operator HMENU() const { return GetSafeHmenu(); }

    // With MF_POPUP, nIDNewItem is the popup (a CMenu*), which is copied.
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, std::string_view text = {});
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, std::string_view text = {});
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);
    BOOL RemoveMenu(UINT nPosition, UINT nFlags) { return DeleteMenu(nPosition, nFlags); }
    UINT GetMenuItemCount() const { return UINT(m_items.size()); }
    UINT GetMenuItemID(int nPos) const; // 0xFFFFFFFF for a popup, 0 for a separator
    CMenu* GetSubMenu(int nPos) const;
    int GetMenuString(UINT nIDItem, std::string& text, UINT nFlags) const;
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);

    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);

    // A Qt menu for showing; each action carries its command id as data.
    QMenu* ToQMenu(QWidget* parent) const;
    // Fills a Qt menu (or menu bar) from this menu: a chosen command calls onCommand; a
    // popup about to open first calls onInitPopup with its menu (which may change states),
    // then shows them.
    void FillQtMenu(QWidget* qmenuOrBar, const std::function<void(UINT)>& onCommand,
                    const std::function<void(CMenu*)>& onInitPopup);

private:
    struct Item
    {
        UINT flags = 0;
        UINT id = 0;
        std::string text;
        std::unique_ptr<CMenu> popup;
    };
    Item* Find(UINT nIDOrPos, UINT nFlags);
    const Item* Find(UINT nIDOrPos, UINT nFlags) const;
    static Item MakeItem(UINT nFlags, UINT_PTR nIDNewItem, std::string_view text);

    std::vector<Item> m_items;
    bool m_bCreated = false;
};
