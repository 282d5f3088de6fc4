/*
 * Builds a list window from the settings in m_desc and keeps it in step with the database: a
 * toolbar, a grid of records and, where asked for, a category tree, a detail pane and a status
 * band. The connection, m_desc and any starting filter must be set before the window is created,
 * because creation already runs the first query. From then on m_query holds the conditions and the
 * page number: choosing a category replaces the conditions, turning pages moves through them, and
 * a reload repeats them. Commands on records read their keys back from the grid, and commands on
 * categories read theirs from the tree items.
 */
#include "shared/views/RecordListView.h"

#include "platform/text/Numbers.h"
#include "platform/win/Artwork.h"
#include "platform/win/Cursor.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageBox.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/RowSnapshot.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/DbTransaction.h"
#include "shared/db/ParentRow.h"
#include "shared/db/TextLimits.h"
#include "shared/lists/ClassNameDlg.h"
#include "shared/lists/ClassSelectDlg.h"
#include "shared/lists/ColumnWidths.h"
#include "shared/settings/IniDocument.h"
#include "shared/settings/TextHelpers.h"
#include "shared/ui/ImageButton.h"
#include "shared/views/ClassBranch.h"
#include "shared/views/ListSql.h"
#include "shared/views/RowCommands.h"
#include "shared/db/SqlText.h"

namespace {
constexpr COLORREF kWhite = 0xFFFFFF;
// A COLORREF is laid out as 0x00BBGGRR, so this is red 9, green 81, blue 144: a dark blue behind
// the white status text.
constexpr COLORREF kStatusBack = 0x905109;
} // namespace

CRecordListView::CRecordListView() = default;

CRecordListView::~CRecordListView()
{
    // The grid and splitters are members and are destroyed after this body. The window has to go
    // first, while they still exist, because OnDestroy reads the grid to save its column widths.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CRecordListView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CWnd::PreCreateWindow(cs))
        return FALSE;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    cs.style &= ~WS_BORDER;
    // The panes cover the view: nothing to erase.
    SetClassBackground(CLR_INVALID);
    return TRUE;
}

// The default has no pane to offer. OnCreate asks for one only when HasDetailPane() says so, and
// leaves the second pane of the outer splitter unset when it gets null.
CWnd* CRecordListView::CreateDetailPane(CWnd*) { return nullptr; }

int CRecordListView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    win::RegisterProgramArtwork();
    const CRect none(0, 0, 0, 0);

    // Panes: an outer stacked splitter when there is a detail pane, a side-by-side one
    // for the tree.
    CWnd* pGridParent = this;
    // pMiddle becomes whatever fills the middle layout row: the outer splitter when there is a
    // detail pane, else the inner splitter when there is a tree, else the grid itself. With both
    // tree and detail pane, the inner splitter sits in pane 0 of the outer one and the grid in
    // pane 1 of the inner one.
    CWnd* pMiddle = nullptr;
    const bool hasOuter = HasDetailPane();
    if (hasOuter) {
        if (!m_wndOuterSplitter.Create(this, 2, 2, IDC_SPLITTER))
            return 0;
        pMiddle = &m_wndOuterSplitter;
        pGridParent = &m_wndOuterSplitter;
    }
    if (HasTree()) {
        CWnd* pParent = hasOuter ? static_cast<CWnd*>(&m_wndOuterSplitter) : this;
        if (!m_wndInnerSplitter.Create(pParent, 1, 2, IDC_SPLITTER))
            return 0;
        if (hasOuter) {
            m_wndOuterSplitter.SetPane(0, &m_wndInnerSplitter);
            m_wndOuterSplitter.SetPaneSize(0, 300);
        } else {
            pMiddle = &m_wndInnerSplitter;
        }
        pGridParent = &m_wndInnerSplitter;
    }

    m_wndToolbar.Create(none, this, 0, WS_CHILD | WS_VISIBLE);
    if (HasStatusBand())
        m_wndStatus.Create("", WS_CHILD | WS_VISIBLE, none, this, IDC_STATUS_BAND);

    BuildToolbarRow(m_wndToolbar.AddRow(20, 3));
    if (m_desc.spacerRow)
        m_wndToolbar.AddRow(5, 3);

    if (HasTree()) {
        m_imgTree.Create(win::IDB_TREE_IMAGES, 16, 1, kWhite);
        m_wndTree.Create(m_desc.treeStyle, none, &m_wndInnerSplitter, m_desc.treeId);
        m_wndInnerSplitter.SetPane(0, &m_wndTree);
        m_wndInnerSplitter.SetPaneSize(0, 150);
        m_wndTree.SetImageList(&m_imgTree, TVSIL_NORMAL);
        // BuildTree takes no arguments, so the connection, table and root text have to be in place
        // before it is called.
        m_wndTree.m_pConnection = m_pConnection;
        m_wndTree.m_strTable = m_desc.treeTable;
        m_wndTree.m_strRootText = m_desc.treeRoot;
        m_wndTree.BuildTree();
    }

    m_wndGrid.Create(none, pGridParent, m_desc.gridId, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    if (HasTree()) {
        m_wndInnerSplitter.SetPane(1, &m_wndGrid);
        m_wndInnerSplitter.SetPaneSize(1, 100);
    } else if (hasOuter) {
        m_wndOuterSplitter.SetPane(0, &m_wndGrid);
        m_wndOuterSplitter.SetPaneSize(0, 300);
    } else {
        pMiddle = &m_wndGrid;
    }
    m_wndGrid.SetFixedRowCount(1);
    m_wndGrid.SetFixedColumnCount(m_desc.fixedColumns);
    m_wndGrid.SetEditable(m_desc.editable);
    m_wndGrid.SetListMode(TRUE);

    m_query.SetTable(m_desc.table.c_str());
    m_query.AttachGrid(&m_wndGrid);
    for (const Column& c : m_desc.columns)
        m_query.AddField(c.field, c.caption);
    // This matters to lists without a tree, whose first load uses the conditions as they stand
    // here. With a tree, LoadByClassPath clears the conditions and adds the filter itself,
    // whatever filterAtStart says.
    if (m_desc.filterAtStart && !m_strFilter.empty())
        m_query.AddCondition(m_strFilter.c_str());
    m_query.SetOrderBy(m_desc.orderBy.c_str());
    m_query.SetupColumns();

    if (HasStatusBand()) {
        m_wndStatus.SetBackColor(kStatusBack);
        m_wndStatus.SetTextColor(kWhite);
    }

    m_layout.m_pOwner = this;
    m_layout.m_nSpacing = 0;
    m_layout.AddRow(m_desc.toolbarHeight, 3)->AddItem(&m_wndToolbar, 100, 0);
    m_layout.AddRow(100, 0)->AddItem(pMiddle, 100, 0);
    if (HasStatusBand())
        m_layout.AddRow(24, 3)->AddItem(&m_wndStatus, 100, 0);

    if (hasOuter) {
        m_pDetailPane = CreateDetailPane(&m_wndOuterSplitter);
        if (m_pDetailPane) {
            m_wndOuterSplitter.SetPane(1, m_pDetailPane);
            m_wndOuterSplitter.SetPaneSize(1, 200);
        }
    }

    CRect rc;
    GetClientRect(&rc);
    m_layout.Layout(rc.Width(), rc.Height());

    // The load comes after the query has its fields and the layout has run. The stored widths are
    // applied last, so they replace those the columns were set up with.
    FirstLoad();
    LoadColumnWidths(&m_wndGrid, m_desc.widthKey.c_str());
    return 0;
}

void CRecordListView::BuildToolbarRow(CLayoutRow* pRow)
{
    for (const ToolButton& b : m_desc.buttons)
        AddToolButton(pRow, b);
}

// The picture is the button's own file if it names one, else the common file or the built-in
// resource, as m_desc.buttonImageFromFile decides. A menu is attached only to a button with id 0,
// that is, one without a command of its own. Returns null when the toolbar could not add the
// button.
CImageButton* CRecordListView::AddToolButton(CLayoutRow* pRow, const ToolButton& b)
{
    CImageButton* pButton = m_wndToolbar.AddButton(pRow, b.text, b.id, b.width, 3);
    if (!pButton)
        return nullptr;
    if (b.imageFile)
        pButton->SetBitmapFile((GetAppDir() + b.imageFile).c_str(), kWhite);
    else if (m_desc.buttonImageFromFile)
        pButton->SetBitmapFile((GetAppDir() + "images\\item.gif").c_str(), kWhite);
    else
        pButton->SetBitmaps(win::IDB_TOOLBAR_IMAGE, kWhite);
    if (b.id == 0 && b.menu)
        pButton->SetMenu(b.menu, this, 1, 0, 16, 16, 0xFF00FF, 1);
    return pButton;
}

void CRecordListView::OnDestroy()
{
    // Widths are saved before the base class handles the message, while the grid window still
    // exists: Windows destroys child windows after their parent receives WM_DESTROY. The check
    // covers a creation that ended before the grid was made.
    if (m_wndGrid.GetSafeHwnd())
        SaveColumnWidths(&m_wndGrid, m_desc.widthKey.c_str());
    CWnd::OnDestroy();
}

void CRecordListView::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    m_layout.Layout(cx, cy);
}

// A list with a tree opens on the first category below the root, not on the root itself, so the
// first query is narrowed to one branch.
void CRecordListView::FirstLoad()
{
    if (!HasTree()) {
        LoadCurrentPage();
        return;
    }
    // An empty category table leaves the grid empty.
    HTREEITEM hRoot = m_wndTree.GetRootItem();
    HTREEITEM hFirst = hRoot ? m_wndTree.GetChildItem(hRoot) : nullptr;
    if (!hFirst)
        return;
    // The selection's own notification must not load a second time.
    m_bSelectingByCode = true;
    m_wndTree.SelectItem(hFirst);
    // The tree sends TVN_SELCHANGED before SelectItem returns, so the flag need only be up for
    // that one call. The direct load below also works if the item was already selected and no
    // notification came.
    m_bSelectingByCode = false;
    std::string path;
    m_wndTree.GetItemPath(hFirst, path);
    LoadByClassPath(path);
}

// Called with the key of the top selected row, or 0 when no record is selected any more. Nothing
// to do here without a detail to refresh.
void CRecordListView::OnRecordSelected(int) { }

// DeleteSelected counts a record as deleted only when the result is 1.
int CRecordListView::DeleteRecord(int nKeyId) { return rowcmd::DeleteByKey(m_pConnection, m_desc.table, nKeyId); }

BOOL CRecordListView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* pHdr = reinterpret_cast<NMHDR*>(lParam);
    if (pHdr && pHdr->idFrom == m_desc.gridId) {
        switch (pHdr->code) {
        case NM_DBLCLK:
            // Posted rather than sent, so the command runs after the grid has finished handling
            // the double click.
            if (m_desc.dblClickCommand)
                PostMessage(WM_COMMAND, m_desc.dblClickCommand, 0);
            return TRUE;
        case NM_RCLICK:
            if (m_desc.popupMenu)
                ShowPopupMenu();
            break;
        case GVN_SELCHANGED: {
            int row = GetTopSelectedRow();
            // Row 0 is the heading and -1 means no selection; both are reported as key 0.
            OnRecordSelected(row > 0 ? GetRowKey(row) : 0);
            return TRUE;
        }
        case GVN_REACHEDEND:
            // The toolbar decides how further rows arrive: with page buttons each page replaces
            // the last, without them reaching the end of the grid appends the next rows.
            if (!HasPagingButtons())
                LoadNextRows();
            return TRUE;
        default:
            break;
        }
    } else if (pHdr && pHdr->idFrom == m_desc.treeId && pHdr->code == TVN_SELCHANGED && HasTree()) {
        *pResult = 0;
        if (m_bSelectingByCode)
            return TRUE;
        std::string path;
        m_wndTree.GetItemPath(m_wndTree.GetSelectedItem(), path);
        LoadByClassPath(path);
        return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}

BOOL CRecordListView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Lets through menu commands and accelerators (lParam is 0) and plain button clicks
    // (notification code 0). Other control notifications go to the base class, even if their
    // control id equals a command id.
    if (HIWORD(wParam) == 0 || lParam == 0) {
        switch (LOWORD(wParam)) {
        case ID_LIST_DELETE: DeleteSelected(); return TRUE;
        case ID_LIST_PREVPAGE: TurnPage(false); return TRUE;
        case ID_LIST_NEXTPAGE: TurnPage(true); return TRUE;
        case ID_LIST_MOVE:
            // Moving needs a table to choose the category from, either the tree's or
            // m_desc.moveClassTable. Without one the command is passed on.
            if (HasTree() || !m_desc.moveClassTable.empty()) {
                MoveSelected();
                return TRUE;
            }
            break;
        case ID_CLASS_ADD:
            if (HasTree()) {
                AddCategory();
                return TRUE;
            }
            break;
        case ID_CLASS_RENAME:
            if (HasTree()) {
                RenameCategory();
                return TRUE;
            }
            break;
        case ID_CLASS_DELETE:
            if (HasTree()) {
                DeleteCategory();
                return TRUE;
            }
            break;
        default: break;
        }
    }
    return CWnd::OnCommand(wParam, lParam);
}

bool CRecordListView::GetSelection(CCellRange& range) const
{
    if (!m_wndGrid.GetSafeHwnd())
        return false;
    range = m_wndGrid.GetSelectedCellRange();
    return range.IsValid();
}

int CRecordListView::GetTopSelectedRow() const
{
    CCellRange range;
    return GetSelection(range) ? range.GetMinRow() : -1;
}

// Returns the key of the top selected record, or shows noSelection and returns 0. The heading row
// and a row whose first cell holds no valid key count as no selection. *pRow is written only on
// success.
int CRecordListView::SelectedRowKey(const std::string& noSelection, int* pRow)
{
    const int row = GetTopSelectedRow();
    const int key = row > 0 ? GetRowKey(row) : 0;
    if (key < 1) {
        MessageBox(noSelection);
        return 0;
    }
    if (pRow)
        *pRow = row;
    return key;
}

// Column 0 must hold the record key. "12" gives 12, while "abc", "0" and "2147483648" (one above
// the largest int) give 0, which callers treat as no record.
int CRecordListView::GetRowKey(int nRow) const
{
    return listsql::ParseRowKey(m_wndGrid.GetItemText(nRow, 0).c_str());
}

std::vector<int> CRecordListView::GetSelectedKeys() const
{
    std::vector<int> keys;
    CCellRange range;
    if (!GetSelection(range))
        return keys;
    for (int row = range.GetMaxRow(); row >= range.GetMinRow(); --row) {
        // The fixed columns are numbered from 0, so their count is also the index of the first
        // ordinary column, and that cell tells whether the row is selected. The range alone is not
        // enough, since it may span unselected rows.
        if (!m_wndGrid.IsCellSelected(row, m_desc.fixedColumns))
            continue;
        if (int key = GetRowKey(row))
            keys.push_back(key);
    }
    return keys;
}

int CRecordListView::LoadCurrentPage()
{
    CWaitCursor wait;
    // On failure the rows are cleared inside the callback, so ReplaceRows then finds the selection
    // gone and reports key 0. A detail pane therefore does not keep showing a record that has left
    // the grid.
    return ReplaceRows([this] {
        if (m_query.LoadPage(m_pConnection) == 1)
            return 1;
        // Rows of the page before would pass for the result of this load.
        m_wndGrid.DeleteNonFixedRows();
        m_wndGrid.Invalidate();
        ShowLoadError();
        return 0;
    });
}

void CRecordListView::TurnPage(bool next)
{
    // Only a negative result is shown as an error here, whereas LoadCurrentPage takes anything but
    // 1 as a failure.
    if (ReplaceRows([this, next] { return next ? m_query.NextPage() : m_query.PrevPage(); }) < 0)
        ShowLoadError();
}

void CRecordListView::ShowLoadError()
{
    const char* sql = m_query.BuildSQL();
    MessageBox(DbErrorMessage(m_query.m_strError, sql ? sql : ""));
}

// Runs a load that may replace the grid's rows and passes its result on. If a record was selected
// before and none is afterwards, OnRecordSelected(0) is called; a list that had no selection is
// not told anything.
int CRecordListView::ReplaceRows(const std::function<int()>& load)
{
    const bool hadSelection = GetTopSelectedRow() > 0;
    const int result = load();
    if (hadSelection && GetTopSelectedRow() < 1)
        OnRecordSelected(0);
    return result;
}

bool CRecordListView::HasPagingButtons() const
{
    for (const ToolButton& b : m_desc.buttons)
        if (b.id == ID_LIST_PREVPAGE || b.id == ID_LIST_NEXTPAGE)
            return true;
    return false;
}

void CRecordListView::LoadNextRows()
{
    if (m_query.IsAtEnd())
        return;
    CWaitCursor wait;
    if (m_query.AppendPage(m_pConnection) >= 0)
        return;
    ShowLoadError();
}

// Conditions are rebuilt from nothing, otherwise each category chosen would narrow the one before.
// An empty path leaves just the filter. A path "A_1" adds classpath like 'A\_1%', which also takes
// in its sub-categories. The page returns to 0 because the old page number belonged to another
// result.
void CRecordListView::LoadByClassPath(const std::string& path)
{
    m_query.m_arrConditions.clear();
    if (!m_strFilter.empty())
        m_query.AddCondition(m_strFilter.c_str());
    if (!path.empty())
        m_query.AddCondition(listsql::ClassPathCondition(path).c_str());
    m_query.m_nPage = 0;
    LoadCurrentPage();
}

void CRecordListView::DeleteSelected()
{
    CCellRange range;
    if (!GetSelection(range)) {
        MessageBox(m_desc.noSelectionToDelete);
        return;
    }
    if (MessageBox(m_desc.deleteQuestion, nullptr, MB_OKCANCEL) != IDOK)
        return;
    if (m_desc.reloadAfterDelete) {
        // The page is read again even if some deletions failed, so the grid shows what the table
        // now holds.
        rowcmd::ForEachKey(this, m_pConnection, GetSelectedKeys(), [this](int key) { return DeleteRecord(key); });
        LoadCurrentPage();
        return;
    }
    // Rows and keys walked together, bottom-up, so removing a row leaves the indices of the
    // rows still to remove valid.
    std::vector<int> rows;
    std::vector<int> keys;
    for (int row = range.GetMaxRow(); row >= range.GetMinRow(); --row) {
        if (!m_wndGrid.IsCellSelected(row, 1))
            continue;
        if (int key = GetRowKey(row)) {
            rows.push_back(row);
            keys.push_back(key);
        }
    }
    std::vector<int> deleted;
    size_t i = 0;
    rowcmd::ForEachKey(this, m_pConnection, keys, [&](int key) {
        // rows and keys have the same length and order, and i counts the calls, so this relies on
        // one call per key in the order given. With rows 3 to 6 selected and no key in row 5, rows
        // is {6, 4, 3}. If row 4 cannot be deleted, deleted is {6, 3}: row 6 goes first and index
        // 3 still points to the right row.
        int row = rows[i++];
        if (DeleteRecord(key) != 1)
            return 0;
        deleted.push_back(row);
        return 1;
    });
    for (int row : deleted)
        m_wndGrid.DeleteRow(row);
    m_wndGrid.Invalidate();
}

// The statement must name its sum asSumup, as listsql::TotalStatement does. That function returns
// an empty text for a statement without " from ", and then nothing is shown. A value that does not
// parse as a number is shown as it came.
void CRecordListView::TotalOf(const std::string& sumStatement)
{
    if (sumStatement.empty())
        return;
    CDbRecordset rs(m_pConnection);
    if (!rs.Open(sumStatement)) {
        MessageBox(DbErrorMessage(rs.m_strError, sumStatement));
        return;
    }
    // Shown unformatted (no rows: nothing after the words), but without the binary
    // remainder that adding doubles leaves behind the cents.
    const char* sum = rs.GetFieldString("asSumup");
    std::string shown = sum ? sum : "";
    double value = 0;
    if (!shown.empty() && text::ParseDouble(shown, value))
        shown = text::FormatSum(value);
    MessageBox("累计总额 " + shown);
}

void CRecordListView::MoveSelected()
{
    CCellRange range;
    if (!GetSelection(range)) {
        MessageBox(m_desc.noSelectionToMove);
        return;
    }
    CClassSelectDlg dlg(this);
    dlg.m_pConnection = m_pConnection;
    // A move table of its own takes precedence over the tree's table, which lets a list without a
    // tree move records too.
    dlg.m_strTable = m_desc.moveClassTable.empty() ? m_desc.treeTable : m_desc.moveClassTable;
    if (m_desc.moveTitle)
        dlg.m_strTitle = m_desc.moveTitle;
    if (dlg.DoModal() != IDOK)
        return;
    std::vector<int> rows;
    for (int row = range.GetMaxRow(); row >= range.GetMinRow(); --row)
        if (m_wndGrid.IsCellSelected(row, m_desc.fixedColumns) && GetRowKey(row))
            rows.push_back(row);
    std::vector<int> keys;
    for (int row : rows)
        keys.push_back(GetRowKey(row));
    size_t i = 0;
    rowcmd::ForEachKey(this, m_pConnection, keys, [&](int key) {
        int row = rows[i++];
        // The category chosen may have been removed by another desk while the dialog was
        // open: a record moved there would show under no branch of the tree.
        CDbTransaction trans(m_pConnection);
        // found is -1 when no transaction could begin and 0 when the category is gone. Key 0 means
        // no category was chosen, so there is no row to hold and the result is set to 1. The
        // callback returns -1 after showing a message of its own, and 0 for failures it has not
        // shown.
        const int found = !trans.IsActive() ? -1 : dlg.m_nKeyId ? HoldParentRow(m_pConnection, dlg.m_strTable, dlg.m_nKeyId) : 1;
        if (found == 0) {
            MessageBox(kParentGone);
            return -1;
        }
        // Its path is read with the category held: a rename on another desk while the dialog
        // was open would otherwise leave the records under a path no branch shows.
        std::string path;
        if (found < 0 || !StoredClassPath(m_pConnection, dlg.m_strTable, dlg.m_nKeyId, path))
            return 0;
        // The path grows with the depth of the tree, so it is measured against the ClassPath
        // column before anything is written.
        if (std::string tooLong = CheckTextLengths(m_pConnection, m_desc.table, { { "ClassPath", path } });
            !tooLong.empty()) {
            MessageBox(tooLong);
            return -1;
        }
        // The category key and the path are written in one statement because both are relied on:
        // DeleteCategory looks for records by the key, while the list selects them by the path. If
        // they disagreed, a record could be missing from its branch yet still block the branch's
        // removal.
        std::string sql = "update " + m_desc.table + " set " + m_desc.classField + "=" + std::to_string(dlg.m_nKeyId)
            + ",classpath=" + QuoteSqlText(path) + " where keyid=" + std::to_string(key);
        if (m_pConnection->Execute(sql) != 1 || !trans.Commit())
            return 0;
        m_query.SetCellText(row, "ClassPath", path.c_str());
        return 1;
    });
    // The conditions and page number are unchanged, so records moved out of the branch shown drop
    // out of the grid.
    LoadCurrentPage();
}

void CRecordListView::ShowPopupMenu()
{
    CMenu menu;
    if (!menu.LoadMenu(m_desc.popupMenu))
        return;
    CMenu* pPopup = menu.GetSubMenu(0);
    if (!pPopup)
        return;
    POINT pt;
    GetCursorPos(&pt);
    // GetCursorPos gives screen coordinates, which TrackPopupMenu expects. The chosen item arrives
    // as WM_COMMAND in OnCommand. The popup belongs to menu and is freed with it.
    pPopup->TrackPopupMenu(TPM_LEFTALIGN, pt.x, pt.y, this);
    menu.DestroyMenu();
}

// Each tree item carries its category key as item data. The result is 0 when nothing is selected;
// the rename and delete commands refuse a key below 1.
int CRecordListView::GetSelectedClassKey() const
{
    HTREEITEM hItem = m_wndTree.GetSelectedItem();
    return hItem ? int(m_wndTree.GetItemData(hItem)) : 0;
}

void CRecordListView::AddCategory()
{
    // The new category goes under the selected one, or under the root when none is selected. The
    // parent is expanded afterwards so that the new item can be seen.
    HTREEITEM hTarget = m_wndTree.GetSelectedItem();
    if (!hTarget)
        hTarget = m_wndTree.GetRootItem();
    if (!hTarget)
        return;
    CClassNameDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    if (m_wndTree.AddClass(hTarget, dlg.m_strName.c_str()))
        m_wndTree.Expand(hTarget, TVE_EXPAND);
}

void CRecordListView::RenameCategory()
{
    HTREEITEM hItem = m_wndTree.GetSelectedItem();
    int key = hItem ? int(m_wndTree.GetItemData(hItem)) : 0;
    if (key < 1) {
        MessageBox("请选择分类!");
        return;
    }
    CClassNameDlg dlg(this);
    std::string oldName = m_wndTree.GetItemText(hItem);
    dlg.m_strName = oldName;
    if (dlg.DoModal() != IDOK)
        return;
    // The label is changed before the path is read, so that the path passed on contains the new
    // name. Records store a copy of their category's path, which is why CClassBranch is given the
    // record table as well as the category table.
    m_wndTree.SetItemText(hItem, dlg.m_strName);
    std::string path;
    m_wndTree.GetItemPath(hItem, path);
    CClassBranch branch(m_pConnection, m_desc.treeTable, m_desc.table, m_desc.classField);
    if (branch.Rename(key, dlg.m_strName, path) != 1) {
        // Nothing was stored: the tree keeps showing what the table holds.
        m_wndTree.SetItemText(hItem, oldName);
        MessageBox(branch.m_strError);
    }
}

void CRecordListView::DeleteCategory()
{
    HTREEITEM hItem = m_wndTree.GetSelectedItem();
    if (!hItem)
        return;
    int key = int(m_wndTree.GetItemData(hItem));
    if (key < 1) {
        MessageBox("请选择分类!");
        return;
    }
    struct Check
    {
        std::string sql;
        const char* refusal;
    } checks[] = {
        { "Select * from " + m_desc.treeTable + " where parentid=" + std::to_string(key), "目录非空，请先删除子目录" },
        { "Select * from " + m_desc.table + " where " + m_desc.classField + "=" + std::to_string(key),
          m_desc.classHasRecords },
    };
    // True only when both queries ran and found no row: no sub-category and no record filed here.
    // A query that fails counts as not empty, so the category is kept. It shows its own message,
    // and callers need not add one.
    auto empty = [&] {
        for (const Check& check : checks) {
            CDbRecordset rs(m_pConnection);
            if (!rs.Open(check.sql)) {
                MessageBox(DbErrorMessage(rs.m_strError, check.sql));
                return false;
            }
            if (!rs.IsEOF()) {
                MessageBox(check.refusal);
                return false;
            }
        }
        return true;
    };
    if (!empty() || MessageBox("确定要删除选择的分类信息吗?", nullptr, MB_OKCANCEL) != IDOK)
        return;
    // Asked again in the removal's transaction with the category held: a record another
    // desk filed under it while the question was open keeps it.
    CDbTransaction trans(m_pConnection);
    if (!trans.IsActive() || m_pConnection->LockRow(m_desc.treeTable, RowKey::Number("KeyId", key)) != 1) {
        MessageBox(DbErrorMessage(m_pConnection->m_strError, "lock " + m_desc.treeTable));
        return;
    }
    // Without a second true from empty() and a result of 1 from DeleteClass, Commit is not
    // reached.
    if (empty() && m_wndTree.DeleteClass(hItem) == 1 && !trans.Commit())
        MessageBox(DbErrorMessage(m_pConnection->m_strError, "commit"));
}

// Each key in section "." is taken as a field name and its value goes into that field's cell, a
// missing value as empty text. Fields the document does not mention keep what the row already
// shows.
void CRecordListView::WriteDocumentIntoRow(int nRow, CIniDocument& doc)
{
    std::vector<std::string> keys;
    doc.GetKeyNames(".", &keys);
    for (const std::string& key : keys) {
        const char* value = doc.GetString(".", key);
        m_query.SetCellText(nRow, key.c_str(), value ? value : "");
    }
}

// The row is filled from the document without a query, so it appears even if the record falls
// outside the current conditions or sort order; the next load decides that. A grid with nothing
// but its heading gets the row by index -1 instead of 1.
void CRecordListView::AddRowFromDocument(CIniDocument& doc)
{
    // New records go on top, under the heading row, whatever page is shown.
    int row = m_wndGrid.InsertRow("X", m_wndGrid.GetRowCount() > 1 ? 1 : -1);
    if (row < 0)
        return;
    WriteDocumentIntoRow(row, doc);
    m_wndGrid.Invalidate();
}

// nRow must still be the record's row: a load or a row inserted above it since the index was read
// would send the values to another record's row.
void CRecordListView::UpdateRowFromDocument(int nRow, CIniDocument& doc)
{
    WriteDocumentIntoRow(nRow, doc);
    m_wndGrid.RedrawRow(nRow);
}
