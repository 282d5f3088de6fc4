#pragma once
// The grid kit: a table of cells with fixed (heading) rows and columns, shown by a Qt table
// view over our own cell store. Row 0 holds the column headings; fixed columns carry data
// like any other column but cannot be selected or edited. In list mode a click selects the
// whole row from the first non-fixed column; Ctrl and Shift extend the selection. Reports to
// its parent with WM_NOTIFY and an NM_GRIDVIEW: NM_CLICK, NM_DBLCLK, NM_RCLICK,
// GVN_SELCHANGING / GVN_SELCHANGED around a selection the user makes, GVN_BEGINLABELEDIT
// (a negative answer refuses the edit) and GVN_ENDLABELEDIT after every committed edit, also
// when the text did not change (a negative answer restores the old text; GVN_EDITAGAIN keeps
// the cell in edit on the text typed), and GVN_REACHEDEND
// when the user scrolls or moves down to the last row. Calls from code send no selection
// notifications. Texts are GBK.

#include "platform/win/CellRange.h"
#include "platform/win/GridCell.h"
#include "platform/win/GridCellCombo.h"
#include "platform/win/GridDefs.h"
#include "platform/win/Wnd.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CImageList;
class QModelIndex;

namespace win::detail {
class GridModel;
class GridView;
class GridDelegate;
class GridHeader;
} // namespace win::detail

class CGridCtrl : public CWnd
{
public:
    CGridCtrl(int nRows = 0, int nCols = 0, int nFixedRows = 0, int nFixedCols = 0);
    ~CGridCtrl() override;

    virtual BOOL Create(const RECT& rect, CWnd* pParentWnd, UINT nID,
                        DWORD dwStyle = WS_CHILD | WS_BORDER | WS_TABSTOP | WS_VISIBLE);
    using CWnd::Create;

    // ---- size
    BOOL SetRowCount(int nRows);
    BOOL SetColumnCount(int nCols);
    BOOL SetFixedRowCount(int nFixedRows);
    BOOL SetFixedColumnCount(int nFixedCols);
    int GetRowCount() const { return int(m_cells.size()); }
    int GetColumnCount() const { return m_nCols; }
    int GetFixedRowCount() const { return m_nFixedRows; }
    int GetFixedColumnCount() const { return m_nFixedCols; }

    // ---- rows
    // Inserts a row before nRow (-1 or the row count: at the end) with the heading text in
    // column 0; the new row's index, or -1.
    int InsertRow(std::string_view heading, int nRow = -1);
    // Adds nCount rows below the others, each nHeight pixels high with an empty heading
    // (a list page); the first new row's index, or -1. With `texts`, the first nTexts
    // cells of the i-th new row trade texts with texts(i)[0..nTexts) as the row is made
    // (see SwapRowTexts): a page's cells outgrow the processor's nearest cache, so filling
    // each row while its cells are at hand spares a second pass's misses.
    int AppendRows(int nCount, int nHeight, const std::function<std::string*(int)>& texts = {}, int nTexts = 0);
    BOOL DeleteRow(int nRow);
    void DeleteNonFixedRows();
    // Many rows changed at once (a list page): between these the view hears of no row or
    // cell, and at the end it resets once, instead of a signal per row and per cell. Begun
    // with bAppendOnly, rows only added below the others reach the view as one insertion,
    // which keeps its selection and scroll position (any other change resets it).
    void BeginUpdate(BOOL bAppendOnly = FALSE);
    void EndUpdate();
    BOOL DeleteAllItems();

    // ---- cells
    BOOL SetItemText(int nRow, int nCol, std::string_view text);
    // Trades the texts of a row's cells, from nFirstCol on, for texts[0..nCount) (a page
    // handed over: both buffers serve again).
    BOOL SwapRowTexts(int nRow, int nFirstCol, std::string* texts, int nCount);
    std::string GetItemText(int nRow, int nCol) const;
    BOOL SetItemState(int nRow, int nCol, UINT state);
    UINT GetItemState(int nRow, int nCol) const;
    BOOL SetItemFormat(int nRow, int nCol, UINT nFormat);
    UINT GetItemFormat(int nRow, int nCol) const;
    BOOL SetItemBkColour(int nRow, int nCol, COLORREF cr = CLR_DEFAULT);
    COLORREF GetItemBkColour(int nRow, int nCol) const;
    BOOL SetItemFgColour(int nRow, int nCol, COLORREF cr = CLR_DEFAULT);
    COLORREF GetItemFgColour(int nRow, int nCol) const;
    BOOL SetItemData(int nRow, int nCol, LPARAM lParam);
    LPARAM GetItemData(int nRow, int nCol) const;
    BOOL SetItemImage(int nRow, int nCol, int iImage);
    int GetItemImage(int nRow, int nCol) const;
    BOOL IsCellFixed(int nRow, int nCol) const;
    BOOL IsCellEditable(int nRow, int nCol) const;
    BOOL IsValid(int nRow, int nCol) const;
    CGridCell* GetCell(int nRow, int nCol) const;
    // Replaces the cell by one of another type (CGridCell or CGridCellCombo), keeping its
    // text and attributes.
    template <class TCell>
    BOOL SetCellType(int nRow, int nCol)
    {
        return ReplaceCell(nRow, nCol, std::make_unique<TCell>());
    }
    // The default cells of the four kinds; their margin, format and colours apply to every
    // cell that keeps the default.
    CGridCell* GetDefaultCell(BOOL bFixedRow, BOOL bFixedCol) const;

    // ---- looks
    void SetBkColor(COLORREF clr);
    COLORREF GetBkColor() const { return m_crWindowColour; }
    // Background of the three fixed-cell defaults.
    void SetFixedBkColor(COLORREF clr);
    COLORREF GetFixedBkColor() const;
    void SetTextBkColor(COLORREF clr);
    COLORREF GetTextBkColor() const;
    void SetFixedTextColor(COLORREF clr);
    void SetTextColor(COLORREF clr);
    void SetGridLines(int nWhichLines = GVL_BOTH);
    int GetGridLines() const { return m_nGridLines; }
    void SetGridLineColor(COLORREF clr);
    COLORREF GetGridLineColor() const { return m_crGridLineColour; }
    void SetImageList(CImageList* pList);
    CImageList* GetImageList() const { return m_pImageList; }
    void EnableTitleTips(BOOL bEnable = TRUE) { m_bTitleTips = bEnable != 0; }
    BOOL GetTitleTips() const { return m_bTitleTips; }

    // ---- behaviour
    void SetEditable(BOOL bEditable = TRUE);
    BOOL IsEditable() const { return m_bEditable; }
    void EnableEditing(BOOL bEditable = TRUE) { SetEditable(bEditable); }
    void SetListMode(BOOL bEnableListMode = TRUE);
    BOOL GetListMode() const { return m_bListMode; }
    void SetSingleRowSelection(BOOL bSing = TRUE);
    BOOL GetSingleRowSelection() const { return m_bSingleRowSelection; }
    void EnableSelection(BOOL bEnable = TRUE);
    BOOL IsSelectable() const { return m_bEnableSelection; }

    // ---- selection and focus
    // Bounding box of the selected cells; all -1 when nothing is selected.
    CCellRange GetSelectedCellRange() const;
    BOOL IsCellSelected(int nRow, int nCol) const;
    int GetSelectedCount() const;
    // Selects the non-fixed cells of the range (replacing the selection) and puts the focus
    // cell at its top-left; a range that is not valid clears the selection.
    void SetSelectedRange(int nMinRow, int nMinCol, int nMaxRow, int nMaxCol, BOOL bForceRepaint = FALSE,
                          BOOL bSelectCells = TRUE);
    void SetSelectedRange(const CCellRange& range, BOOL bForceRepaint = FALSE, BOOL bSelectCells = TRUE);
    void ResetSelectedRange();
    CCellID GetFocusCell() const;
    CCellID SetFocusCell(int nRow, int nCol);
    CCellID SetFocusCell(CCellID cell) { return SetFocusCell(cell.row, cell.col); }
    void EnsureVisible(int nRow, int nCol);
    // The cell under a point of the client area; (-1, -1) outside the cells.
    CCellID GetCellFromPt(CPoint point) const;
    // The rectangle of a cell in the grid window's coordinates; FALSE when it is not shown.
    BOOL GetCellRect(int nRow, int nCol, LPRECT pRect) const;
    // The widget that receives the mouse over the cells (tests click there).
    QWidget* GetCellWidget() const;

    // ---- editing
    BOOL IsEditing() const;
    // Starts editing the cell as a double click would (with the begin notification).
    BOOL EditCell(int nRow, int nCol);
    // Commits an open cell editor (the end notification follows); nothing when none is open.
    void EndEditing();
    // Whether the cell last committed was answered GVN_EDITAGAIN and is in edit again (or
    // about to be) until a text is taken or Escape.
    bool HasRefusedEdit() const { return m_pRefused != nullptr; }

    // ---- sizes (pixels); a width of 0 hides the column
    BOOL SetColumnWidth(int nCol, int width);
    int GetColumnWidth(int nCol) const;
    BOOL SetRowHeight(int nRow, int height);
    int GetRowHeight(int nRow) const;
    int GetDefaultRowHeight() const;
    BOOL AutoSizeColumn(int nCol, UINT nAutoSizeStyle = GVS_DEFAULT);
    void AutoSizeColumns(UINT nAutoSizeStyle = GVS_DEFAULT);
    void AutoSizeRows();
    void AutoSize(UINT nAutoSizeStyle = GVS_DEFAULT);

    // ---- painting
    BOOL RedrawRow(int nRow);
    BOOL RedrawCell(int nRow, int nCol);
    BOOL RedrawColumn(int nCol);
    void Refresh();

    const char* GetWindowClassName() const override { return "GridCtrl"; }
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnDestroy() override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parent) override;
    bool IsNativeControl() const override { return true; }

private:
    friend class win::detail::GridModel;
    friend class win::detail::GridView;
    friend class win::detail::GridDelegate;
    friend class win::detail::GridHeader;

    using Row = std::vector<std::unique_ptr<CGridCell>>;

    BOOL ReplaceCell(int nRow, int nCol, std::unique_ptr<CGridCell> cell);
    std::unique_ptr<CGridCell> NewCell() const;
    // A row of new cells: a spare row's, reset, when there is one.
    Row NewRow();
    // Keeps the cells of rows taken off the grid for the rows added next.
    void KeepSpareRows(std::vector<Row>::iterator first, std::vector<Row>::iterator last);
    // A change other than rows added at the end, during an update.
    void NotAppendOnly() { m_bAppendOnly = false; }
    const CGridCell& DefaultFor(int nRow, int nCol) const;
    UINT EffectiveFormat(int nRow, int nCol) const;
    UINT EffectiveMargin(int nRow, int nCol) const;
    COLORREF EffectiveBkColour(int nRow, int nCol) const;
    COLORREF EffectiveFgColour(int nRow, int nCol) const;
    LRESULT SendGridNotify(UINT code, int nRow, int nCol);
    int MeasureCellWidth(int nRow, int nCol) const;
    void ResetView();
    void ApplySizesToView();
    void ApplyColumnWidth(int nCol);
    void ApplyRowHeight(int nRow);
    void ApplySelectionMode();
    void ApplyLooks();
    win::detail::GridView* View() const;
    win::detail::GridModel* Model() const;
    // The view's index of a non-fixed cell; an invalid one when the view has no rows now.
    QModelIndex ViewIndex(int nRow, int nCol) const;
    // Called by the cell editor once it commits.
    void CommitEdit(int nRow, int nCol, const std::string& text);
    // After GVN_EDITAGAIN: opens the refused cell's editor again, once the commit that was
    // refused has closed the last one.
    void EditRefusedAgain();
    // Escape in the refused cell's editor: the cell's text before the refused edit comes back.
    void RevertRefused();

    std::vector<Row> m_cells;
    // Rows taken off the grid, kept for reuse: a new list page takes the last page's cells
    // instead of freeing and allocating them all. Each has m_nCols cells.
    std::vector<Row> m_spareRows;
    std::vector<int> m_colWidths;
    std::vector<int> m_rowHeights;
    int m_nCols = 0;
    int m_nFixedRows = 0;
    int m_nFixedCols = 0;
    std::unique_ptr<CGridCell> m_defaultCells[4]; // neither, fixed row, fixed column, both
    COLORREF m_crWindowColour;
    COLORREF m_crGridLineColour;
    int m_nGridLines = GVL_BOTH;
    bool m_bEditable = true;
    bool m_bListMode = false;
    bool m_bSingleRowSelection = false;
    bool m_bEnableSelection = true;
    bool m_bTitleTips = true;
    CImageList* m_pImageList = nullptr;
    int m_nUpdating = 0; // BeginUpdate calls not yet ended
    bool m_bAppendOnly = false; // the update so far only added rows below m_nRowsBefore
    int m_nRowsBefore = 0;
    int m_nUpdateRowHeight = 0;
    struct RefusedEdit;
    std::unique_ptr<RefusedEdit> m_pRefused; // the cell whose typed text was refused
};
