#pragma once
// The layout engine of the code-built views and dialogs: rows of members placed so that
// fixed members keep their base size and stretching members share the spare room. A
// layout owns its rows, a row its items, and an item its window only when it is owned.

#include "platform/win/Font.h"
#include "platform/win/WinTypes.h"

#include <memory>
#include <vector>

class CWnd;
class CEdit;
class CComboBox;
class CLabelCtrl;
class CImageButton;
class CLayout;

// One member of a row; a null window makes it a spacer.
class CLayoutItem
{
public:
    CLayoutItem() = default;
    ~CLayoutItem() = default;
    CLayoutItem(const CLayoutItem&) = delete;
    CLayoutItem& operator=(const CLayoutItem&) = delete;

    void Place(int x, int y, int width, int height);
    // Destroys and deletes an owned window; the pointer becomes null either way.
    void Release();

    CWnd* m_pWnd = nullptr;
    int m_nWidth = 80;
    int m_nHeight = 16;
    int m_nFlags = 3;   // 1 fixed width, 2 fixed height
    BOOL m_bOwned = TRUE;
};

class CLayoutRow
{
public:
    CLayoutRow() = default;
    ~CLayoutRow();
    CLayoutRow(const CLayoutRow&) = delete;
    CLayoutRow& operator=(const CLayoutRow&) = delete;

    CLayoutItem* AddOwnedItem(CWnd* pWnd, int width, int flags);
    CLayoutItem* AddItem(CWnd* pWnd, int width, int flags);
    void Layout(int y, int width, int height, int x = 0);
    int GetMinWidth() const;
    void Clear();
    int GetCount() const { return static_cast<int>(m_items.size()); }
    CLayoutItem* GetItem(int i) const { return m_items[i].get(); }

    std::vector<std::unique_ptr<CLayoutItem>> m_items;
    CLayout* m_pLayout = nullptr;
    int m_nSpacing = 2;
    int m_nHeight = 14;
    int m_nFlags = 3;   // 2 fixed height

private:
    CLayoutItem* Append(CWnd* pWnd, int width, int flags, BOOL owned);
};

class CLayout
{
public:
    CLayout();
    virtual ~CLayout();
    CLayout(const CLayout&) = delete;
    CLayout& operator=(const CLayout&) = delete;

    CLayoutRow* AddRow(int height, int flags);
    // Lays the rows out over the owner's client size; on a code-built dialog inside the
    // dialog's margins, as the controls of a resource dialog keep off its edges.
    void Layout(int width, int height);
    void GetMinSize(CSize* pSize) const;
    void Clear();
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    CLayoutRow* GetRow(int i) const { return m_rows[i].get(); }

    // Control factory on m_pOwner; null when there is no owner.
    CLabelCtrl* AddLabel(CLayoutRow* pRow, const char* text, UINT id, int width, int flags);
    CEdit* AddEdit(CLayoutRow* pRow, UINT id, int width, int flags);
    CImageButton* AddButton(CLayoutRow* pRow, const char* text, UINT id, int width, int flags);
    CComboBox* AddCombo(CLayoutRow* pRow, const char* items, UINT id, int width, int flags);

    CFont& GetFont() { return m_font; }

    std::vector<std::unique_ptr<CLayoutRow>> m_rows;
    CWnd* m_pOwner = nullptr;
    CFont m_font;
    int m_nSpacing = 2;
};
