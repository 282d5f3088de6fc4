#pragma once
// The common body of every record list: a toolbar row of image buttons, an optional
// category tree beside a grid bound to one table, an optional detail pane below them and
// a status band, all placed by one layout; the reactions to the grid and the tree; and
// the commands every list shares (delete, total, paging, move to a category, the category
// commands, refreshing a row from a record dialog's result document).
//
// A list view derives from it, describes itself in its constructor (m_desc) and handles
// its own commands in OnCommand, falling back to this class. The frame writes
// m_pConnection, m_strUserName and m_strFilter before the window is created; the view
// holder owns the view.

#include "platform/win/GridCtrl.h"
#include "platform/win/ImageList.h"
#include "platform/win/TreeCtrl.h"
#include "platform/win/Wnd.h"
#include "shared/lists/ClassTreeCtrl.h"
#include "shared/lists/GridQuery.h"
#include "shared/ui/LabelCtrl.h"
#include "shared/ui/Layout.h"
#include "shared/ui/LayoutCtrl.h"
#include "shared/ui/SplitterCtrl.h"

#include <functional>
#include <string>
#include <vector>

class CDbConnection;
class CIniDocument;

class CRecordListView : public CWnd
{
public:
    // Command ids the lists share.
    enum : UINT {
        ID_LIST_FIND = 32784,
        ID_LIST_PREVPAGE = 32789,
        ID_LIST_NEXTPAGE = 32790,
        ID_LIST_ADD = 32791,
        ID_LIST_DELETE = 32792,
        ID_LIST_EDIT = 32793,
        ID_LIST_TOTAL = 32798,
        ID_CLASS_ADD = 32799,
        ID_CLASS_RENAME = 32800,
        ID_CLASS_DELETE = 32801,
        ID_LIST_MOVE = 32803,
        IDC_CLASS_TREE = 6001,
        IDC_STATUS_BAND = 0xFFFF,
        IDC_SPLITTER = 0xE900,
    };

    CRecordListView();
    ~CRecordListView() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CDbConnection* m_pConnection = nullptr;
    std::string m_strUserName;
    std::string m_strFilter;

    // Reached by the frame's tests and the views built on this one.
    CGridCtrl& GetGrid() { return m_wndGrid; }
    CClassTreeCtrl& GetTree() { return m_wndTree; }
    CGridQuery& GetQuery() { return m_query; }

protected:
    struct ToolButton
    {
        const char* text;
        UINT id; // 0: the button opens the drop-down menu `menu`
        int width;
        UINT menu = 0;
        const char* imageFile = nullptr; // a picture file under the program folder (null: the list's image)
    };
    struct Column
    {
        const char* field;
        const char* caption;
    };
    struct Description
    {
        std::string table;
        std::vector<Column> columns;
        std::string orderBy;
        std::string widthKey; // section of "res\gridpos.ini"
        UINT gridId = 10001;
        UINT dblClickCommand = ID_LIST_EDIT; // command a grid double click sends (0: none)
        int toolbarHeight = 24;
        std::vector<ToolButton> buttons;
        bool buttonImageFromFile = false; // "images\item.gif" instead of bitmap 135
        bool spacerRow = false; // an empty host row of height 5 under the buttons
        // Categorised views: the category table, the tree's root text, and the filed
        // table's category key column.
        std::string treeTable;
        std::string treeRoot;
        std::string classField;
        std::string moveClassTable; // category table used by "move" (empty: treeTable)
        UINT treeId = IDC_CLASS_TREE;
        DWORD treeStyle = WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;
        UINT popupMenu = 0; // grid right click
        int fixedColumns = 1; // the key column and any further fixed columns
        bool editable = false; // cells edited in place (the view saves them on GVN_ENDLABELEDIT)
        bool statusBand = false; // a status band under the grid also without a category tree
        bool filterAtStart = true; // m_strFilter is a condition of the first load
        // false: remove the deleted rows from the grid bottom-first instead of reloading the page.
        bool reloadAfterDelete = true;
        const char* noSelectionToDelete = "请选择要删除的信息";
        const char* deleteQuestion = "确定要删除选择的信息吗?";
        const char* noSelectionToMove = "请选择要变更的站点";
        const char* moveTitle = nullptr; // the category chooser's title (null: its own)
        const char* classHasRecords = "目录非空，请先删除客户资料";
    };
    Description m_desc;

    bool HasTree() const { return !m_desc.treeTable.empty(); }
    bool HasStatusBand() const { return HasTree() || m_desc.statusBand; }

    // A detail pane below the grid and the tree: the view answers true and creates it as
    // a child of pParent (the stacked splitter) when asked.
    virtual bool HasDetailPane() const { return false; }
    virtual CWnd* CreateDetailPane(CWnd* pParent);
    // The first load once the view is built: the first category of the tree in
    // categorised views, else page 0 of the binder.
    virtual void FirstLoad();
    // The top selected record changed (0: none).
    virtual void OnRecordSelected(int nKeyId);
    // Removes one record; 1 on success, the failure's text in the connection.
    virtual int DeleteRecord(int nKeyId);

    // The toolbar's first row: by default the described buttons. A view whose row holds
    // more (labels, edits, buttons of its own colours) builds it here.
    virtual void BuildToolbarRow(CLayoutRow* pRow);
    // One button of the toolbar row with its picture and drop-down menu.
    CImageButton* AddToolButton(CLayoutRow* pRow, const ToolButton& button);

    // ---- selection
    // The grid's selected range when valid.
    bool GetSelection(CCellRange& range) const;
    // The top selected row, -1 without a valid selection.
    int GetTopSelectedRow() const;
    // The key in column 0 of a row; 0 when it is not a positive integer.
    int GetRowKey(int nRow) const;
    // The key of the top selected row, that row in *pRow; 0 after showing noSelection when
    // no row with a key is selected.
    int SelectedRowKey(const std::string& noSelection, int* pRow = nullptr);
    // Keys of the rows whose first non-fixed column is selected, from the last row up to
    // the first; rows without a valid key are skipped.
    std::vector<int> GetSelectedKeys() const;

    // ---- loads
    // Page m_nPage under the wait cursor; a failure is shown and leaves no rows. 1 on success.
    int LoadCurrentPage();
    // Runs a load that replaces the rows, and with them the grid's selection: a selection
    // it removes is reported as one, so nothing goes on showing a record no longer chosen.
    int ReplaceRows(const std::function<int()>& load);
    // The filter and the category path as conditions, page 0.
    void LoadByClassPath(const std::string& path);
    // A list without paging buttons shows every row: reaching the end of the grid adds the
    // next page below the rows shown.
    bool HasPagingButtons() const;
    void LoadNextRows();
    // 上页 / 下页: the page before or after the one shown; one that cannot be read is
    // reported, and the page shown stays the list's page.
    void TurnPage(bool next);
    // The binder's error and its statement.
    void ShowLoadError();

    // ---- commands
    void DeleteSelected();
    void TotalOf(const std::string& sumStatement);
    void MoveSelected();
    void ShowPopupMenu();
    void AddCategory();
    void RenameCategory();
    void DeleteCategory();
    // The selected tree item's key, 0 for the root or no selection.
    int GetSelectedClassKey() const;

    // ---- row refresh from a record dialog's result document (section ".")
    void AddRowFromDocument(CIniDocument& doc);
    void UpdateRowFromDocument(int nRow, CIniDocument& doc);
    // Opens a record dialog on the key's record and, after OK, shows what it saved in the row;
    // true after OK.
    template <class TDialog> bool EditInDialog(TDialog& dlg, int nRow, int nKeyId)
    {
        dlg.m_pConnection = m_pConnection;
        dlg.m_Params.SetInt(".", "KeyId", nKeyId);
        if (dlg.DoModal() != IDOK)
            return false;
        UpdateRowFromDocument(nRow, dlg.m_Params);
        return true;
    }

    CLayoutCtrl m_wndToolbar;
    CSplitterCtrl m_wndOuterSplitter;
    CSplitterCtrl m_wndInnerSplitter;
    CClassTreeCtrl m_wndTree;
    CImageList m_imgTree;
    CGridCtrl m_wndGrid;
    CWnd* m_pDetailPane = nullptr; // owned by the derived view
    CLabelCtrl m_wndStatus;
    CLayout m_layout;
    CGridQuery m_query;

private:
    bool m_bSelectingByCode = false;
    void WriteDocumentIntoRow(int nRow, CIniDocument& doc);
};
