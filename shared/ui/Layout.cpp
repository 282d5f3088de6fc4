/*
 * Arranges child windows in rows and creates the controls that fill them. A layout pass first
 * spreads the rows over the height, then each row spreads its items over the width, and each item
 * finally moves its window; the same axis arithmetic serves both directions. The factory methods
 * create a control on m_pOwner with a placeholder size and hand it to a row, which then owns it.
 * So the owner must be set and its window exist before controls are added, and a layout pass must
 * follow.
 */
#include "shared/ui/Layout.h"

#include "shared/settings/TextHelpers.h"
#include "shared/ui/ImageButton.h"
#include "shared/ui/LabelCtrl.h"
#include "shared/ui/LayoutMath.h"
#include "shared/ui/TemplateDlg.h"
#include "platform/win/ComboBox.h"
#include "platform/win/Edit.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Wnd.h"

#include <algorithm>

void CLayoutItem::Place(int x, int y, int width, int height)
{
    // A spacer, or an item whose window does not exist, still takes its share of the row; there is
    // just nothing to move.
    if (!m_pWnd || !m_pWnd->GetSafeHwnd())
        return;
    const std::string cls = m_pWnd->GetClassName();
    const ui::CellSize size = ui::ItemCellSize(m_nFlags, m_nWidth, m_nHeight, width, height, cls);
    m_pWnd->SetWindowPos(nullptr, x, y, size.width, size.height, SWP_NOZORDER);
}

void CLayoutItem::Release()
{
    // The window goes before its C++ object, so messages sent during destruction still find the
    // object. A window that is not owned is only forgotten, and its creator remains responsible
    // for it.
    if (m_pWnd && m_bOwned) {
        if (m_pWnd->GetSafeHwnd())
            m_pWnd->DestroyWindow();
        delete m_pWnd;
    }
    m_pWnd = nullptr;
}

CLayoutRow::~CLayoutRow()
{
    Clear();
}

CLayoutItem* CLayoutRow::Append(CWnd* pWnd, int width, int flags, BOOL owned)
{
    auto item = std::make_unique<CLayoutItem>();
    item->m_pWnd = pWnd;
    item->m_nWidth = width;
    // The item copies the row's height at this moment; changing the row's m_nHeight later does not
    // reach items already added.
    item->m_nHeight = m_nHeight;
    item->m_nFlags = flags;
    item->m_bOwned = owned;
    // WPARAM carries the address of the layout's CFont object, not a font handle. A row without a
    // layout skips this and leaves the control's font alone.
    if (pWnd && m_pLayout)
        pWnd->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(&m_pLayout->GetFont()), TRUE);
    m_items.push_back(std::move(item));
    // Items live on the heap, so this pointer stays valid while the vector grows, until Clear.
    return m_items.back().get();
}

CLayoutItem* CLayoutRow::AddOwnedItem(CWnd* pWnd, int width, int flags)
{
    return Append(pWnd, width, flags, TRUE);
}

CLayoutItem* CLayoutRow::AddItem(CWnd* pWnd, int width, int flags)
{
    return Append(pWnd, width, flags, FALSE);
}

void CLayoutRow::Layout(int y, int width, int height, int x)
{
    std::vector<int> bases;
    std::vector<bool> fixed;
    for (const auto& item : m_items) {
        bases.push_back(item->m_nWidth);
        fixed.push_back((item->m_nFlags & 1) != 0);
    }
    // With width 200, spacing 2, a fixed 50 and a stretching 80, bases and gaps take 134. The
    // spare 66 goes to the second item: spans start at 2 and 54, with lengths 50 and 146, ending
    // at 200.
    const std::vector<ui::AxisSpan> spans = ui::PlaceAlongAxis(bases, fixed, m_nSpacing, width);
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->Place(x + spans[i].pos, y, spans[i].length, height);
}

int CLayoutRow::GetMinWidth() const
{
    std::vector<int> bases;
    for (const auto& item : m_items)
        bases.push_back(item->m_nWidth);
    return ui::MinExtent(bases, m_nSpacing);
}

void CLayoutRow::Clear()
{
    for (auto& item : m_items)
        item->Release();
    m_items.clear();
}

CLayout::CLayout()
{
    m_font.CreatePointFont(100, "宋体");
}

CLayout::~CLayout()
{
    // The controls were sent this font, so they are released before it is deleted.
    Clear();
    m_font.DeleteObject();
}

CLayoutRow* CLayout::AddRow(int height, int flags)
{
    auto row = std::make_unique<CLayoutRow>();
    row->m_pLayout = this;
    row->m_nHeight = height;
    row->m_nFlags = flags;
    m_rows.push_back(std::move(row));
    return m_rows.back().get();
}

void CLayout::Layout(int width, int height)
{
    if (m_rows.empty())
        return;
    std::vector<int> bases;
    std::vector<bool> fixed;
    for (const auto& row : m_rows) {
        bases.push_back(row->m_nHeight);
        // Rows are fixed by bit 2, the height bit, whereas items along a row are fixed by bit 1.
        fixed.push_back((row->m_nFlags & 2) != 0);
    }
    CRect margins(0, 0, 0, 0);
    if (auto* dialog = dynamic_cast<CTemplateDlg*>(m_pOwner)) {
        margins = dialog->GetContentMargins();
        // A dialog grows to hold its form inside its margins rather than cut a control off.
        CSize least;
        GetMinSize(&least);
        const int needWidth = least.cx + margins.left + margins.right;
        const int needHeight = least.cy + margins.top + margins.bottom;
        if (width < needWidth || height < needHeight) {
            // The local sizes grow along with the dialog, so this same pass already places the
            // rows in the enlarged area. A direction that is large enough keeps its size.
            width = std::max(width, needWidth);
            height = std::max(height, needHeight);
            dialog->EnsureClientSize(width, height);
        }
    }
    // Margins wider than the client area give 0 here instead of a negative extent.
    const int innerWidth = std::max(0, width - margins.left - margins.right);
    const int innerHeight = std::max(0, height - margins.top - margins.bottom);
    const std::vector<ui::AxisSpan> spans = ui::PlaceAlongAxis(bases, fixed, m_nSpacing, innerHeight);
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i]->Layout(margins.top + spans[i].pos, innerWidth, spans[i].length, margins.left);
}

void CLayout::GetMinSize(CSize* pSize) const
{
    // With no rows *pSize is left untouched, so the caller should give it a starting value.
    if (!pSize || m_rows.empty())
        return;
    int width = 0;
    std::vector<int> heights;
    for (const auto& row : m_rows) {
        width = std::max(width, row->GetMinWidth());
        heights.push_back(row->m_nHeight);
    }
    pSize->cx = width;
    pSize->cy = ui::MinExtent(heights, m_nSpacing);
}

void CLayout::Clear()
{
    // The owner and the font survive, so the layout can be filled again afterwards. Pointers to
    // its rows, items and owned controls are dead after this.
    for (auto& row : m_rows)
        row->Clear();
    m_rows.clear();
}

CLabelCtrl* CLayout::AddLabel(CLayoutRow* pRow, const char* text, UINT id, int width, int flags)
{
    if (!m_pOwner || !pRow)
        return nullptr;
    auto* label = new CLabelCtrl;
    // The empty rectangle lasts until the next layout pass. The row owns the label, so the
    // returned pointer is only for setting it up and must not be deleted.
    label->Create(text, WS_CHILD | WS_VISIBLE | WS_GROUP, CRect(0, 0, 0, 0), m_pOwner, id);
    pRow->AddOwnedItem(label, width, flags);
    return label;
}

CEdit* CLayout::AddEdit(CLayoutRow* pRow, UINT id, int width, int flags)
{
    if (!m_pOwner || !pRow)
        return nullptr;
    auto* edit = new CEdit;
    edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, CRect(0, 0, 0, 0), m_pOwner, id);
    pRow->AddOwnedItem(edit, width, flags);
    return edit;
}

CImageButton* CLayout::AddButton(CLayoutRow* pRow, const char* text, UINT id, int width, int flags)
{
    // Without an owner there is no window to create the button on.
    if (!m_pOwner || !pRow)
        return nullptr;
    // OK and Cancel of a code-built dialog look like those of the resource dialogs.
    const bool inDialog = dynamic_cast<CTemplateDlg*>(m_pOwner) != nullptr;
    auto* button = new CImageButton;
    // Only the IDOK button on a code-built dialog becomes the default one that Enter presses.
    button->Create(text, WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | (inDialog && id == IDOK ? BS_DEFPUSHBUTTON : 0),
                   CRect(0, 0, 0, 0), m_pOwner, id);
    if (inDialog)
        button->SetPushButtonLook();
    pRow->AddOwnedItem(button, width, flags);
    return button;
}

CComboBox* CLayout::AddCombo(CLayoutRow* pRow, const char* items, UINT id, int width, int flags)
{
    if (!m_pOwner || !pRow)
        return nullptr;
    auto* combo = new CComboBox;
    combo->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, CRect(0, 0, 100, 200),
                  m_pOwner, id);
    // Bit 2 is forced and the base height raised from the row's height to 200, since a drop-down's
    // window height includes its list; at row height the list would have no room.
    CLayoutItem* item = pRow->AddOwnedItem(combo, width, flags | 2);
    item->m_nHeight = 200;
    // Semicolons separate the entries; a null string leaves the list empty.
    if (items) {
        std::vector<std::string> parts;
        SplitString(items, ';', parts);
        for (const std::string& part : parts)
            combo->AddString(part.c_str());
    }
    return combo;
}
