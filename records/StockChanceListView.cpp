/*
 * Sets up and runs the list of stock chances on top of CRecordListView. The constructor only
 * describes the table, columns, buttons, category tree and menus in m_desc. OnCommand picks out
 * the commands that need this view's own dialogs and leaves the rest, such as deleting, paging,
 * moving and the category commands, to the base class. Searching replaces the conditions in
 * m_query and reloads; adding and editing go through CStockChanceEditDlg, whose m_Params carries a
 * new row back to the grid.
 */
#include "records/StockChanceListView.h"

#include "platform/win/Menu.h"
#include "platform/win/ResourceRegistry.h"
#include "records/CustomerOfRecord.h"
#include "records/CustomerEditDlg.h"
#include "records/PurchaseSearchDlg.h"
#include "records/RecordMenus.h"
#include "records/StockChanceEditDlg.h"
#include "shared/db/SqlText.h"

namespace {

void RegisterMenus()
{
    win::CResourceRegistry::RegisterMenu(nullptr, CStockChanceListView::IDM_STOCK_CLASS_MENU, [](CMenu& menu) {
        menu.LoadMenuTable({
            { 0, MF_POPUP, 0, "分类" },
            { 1, MF_STRING, CRecordListView::ID_CLASS_ADD, "添加分类" },
            { 1, MF_STRING, CRecordListView::ID_CLASS_RENAME, "变更分类名称" },
            { 1, MF_STRING, CRecordListView::ID_CLASS_DELETE, "删除分类" },
        });
    });
    win::CResourceRegistry::RegisterMenu(nullptr, CStockChanceListView::IDM_STOCK_POPUP, [](CMenu& menu) {
        menu.LoadMenuTable({
            { 0, MF_POPUP, 0, "采购机会" },
            { 1, MF_STRING, CRecordListView::ID_LIST_FIND, "查询(&Q)" },
            { 1, MF_STRING, CStockChanceListView::ID_ADD_PROVIDER, "添加供应商" },
            { 1, MF_STRING, CStockChanceListView::ID_SHOW_PROVIDER, "查看供应商资料" },
            { 1, MF_STRING, ID_ACCOUNT_NOTICE, "帐户通知" },
            { 1, MF_STRING, CRecordListView::ID_LIST_TOTAL, "统计总额" },
            { 1, MF_STRING, CRecordListView::ID_LIST_MOVE, "变更分类" },
        });
    });
}

} // namespace

CStockChanceListView::CStockChanceListView()
{
    // The menus are registered once, when the first view is built; later views find them by the
    // ids put into m_desc below.
    static const bool registered = (RegisterMenus(), true);
    (void)registered;
    m_desc.table = "StockChance";
    m_desc.columns = {
        { "KeyId", "编号" },
        { "Name", "产品名称" },
        { "Price", "价格" },
        { "CustomerName", "供应商名称" },
    };
    m_desc.orderBy = " order by keyid desc";
    m_desc.widthKey = "CStockChanceListView";
    m_desc.spacerRow = true;
    // An entry with command 0 opens the menu named as its fourth value; the others send their
    // command id, which arrives in OnCommand.
    m_desc.buttons = {
        { "管理分类", 0, 80, IDM_STOCK_CLASS_MENU },
        { "查看供应商", ID_SHOW_PROVIDER, 100 },
        { "编辑", ID_LIST_EDIT, 50 },
        { "查找", ID_LIST_FIND, 50 },
        { "删除", ID_LIST_DELETE, 50 },
        { "上页", ID_LIST_PREVPAGE, 50 },
        { "下页", ID_LIST_NEXTPAGE, 50 },
    };
    // The same word names two things: treeTable is the table of categories, classField the column
    // of StockChance that holds a category's key.
    m_desc.treeTable = "StockClass";
    m_desc.treeRoot = "采购项目分类";
    m_desc.classField = "StockClass";
    // No lines and no expand buttons.
    m_desc.treeStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP;
    m_desc.popupMenu = IDM_STOCK_POPUP;
}

CStockChanceListView::~CStockChanceListView() = default;

BOOL CStockChanceListView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Accepts menu items and button clicks, whose notification code is 0, and turns away other
    // notifications of controls that happen to share an id.
    if (HIWORD(wParam) == 0 || lParam == 0) {
        switch (LOWORD(wParam)) {
        case ID_LIST_EDIT:
            EditStockChance();
            return TRUE;
        case ID_LIST_ADD:
            AddStockChance();
            return TRUE;
        case ID_SHOW_PROVIDER:
            ShowProvider();
            return TRUE;
        case ID_LIST_FIND:
            Search();
            return TRUE;
        case ID_ADD_PROVIDER:
            AddProvider();
            return TRUE;
        // Popup items that mean nothing for chances.
        case ID_ACCOUNT_NOTICE:
        case ID_LIST_TOTAL:
            return TRUE;
        default:
            break;
        }
    }
    return CRecordListView::OnCommand(wParam, lParam);
}

// Each filled criterion becomes one condition and an empty one adds none, so two blank boxes give
// an empty list and the search then shows chances unfiltered by text. A customer of "ab" is quoted
// as the pattern %ab% and matches anywhere in the name.
std::vector<std::string> CStockChanceListView::SearchConditions(CIniDocument& criteria)
{
    auto value = [&criteria](const char* key) {
        const char* text = criteria.GetString(".", key);
        return std::string(text ? text : "");
    };
    // "%" and "_" typed by the user stay wildcards, as they always were.
    std::vector<std::string> conditions;
    if (std::string v = value("Customer"); !v.empty())
        conditions.push_back(" CustomerName like " + QuoteSqlText("%" + v + "%"));
    // A chance's goods are its Name.
    if (std::string v = value("Stock"); !v.empty())
        conditions.push_back(" Name like " + QuoteSqlText("%" + v + "%"));
    return conditions;
}

// The purchase criteria dialog picks chances by customer and goods; its month is not a
// chance's.
void CStockChanceListView::Search()
{
    CPurchaseSearchDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    // Cleared first, so a new search replaces the last one instead of narrowing it. The page goes
    // back to 0 because the new result may have fewer pages than the one being shown.
    m_query.m_arrConditions.clear();
    for (const std::string& condition : SearchConditions(dlg.m_Params))
        m_query.AddCondition(condition.c_str());
    m_query.m_nPage = 0;
    LoadCurrentPage();
}

void CStockChanceListView::EditStockChance()
{
    int row = 0;
    // A key below 1 means there is no row to work on, and the text passed in is the prompt for
    // that case. row receives the place of the selected row, which EditInDialog needs.
    const int key = SelectedRowKey("请选择要修改的信息!", &row);
    if (key < 1)
        return;
    CStockChanceEditDlg dlg;
    // A category chosen moved the chance, as 变更分类 does: the page is read again, so a
    // chance that left the listed category is not shown in it.
    if (EditInDialog(dlg, row, key) && dlg.ClassChosen())
        LoadCurrentPage();
}

void CStockChanceListView::AddStockChance()
{
    // A new chance needs a category, so a key below 1, as without a selected category, is refused
    // before the dialog opens.
    int classKey = GetSelectedClassKey();
    if (classKey < 1) {
        MessageBox("请选择分类!");
        return;
    }
    std::string path;
    m_wndTree.GetItemPath(m_wndTree.GetSelectedItem(), path);
    CStockChanceEditDlg dlg;
    dlg.m_pConnection = m_pConnection;
    // KeyId is left unset, which makes the dialog insert instead of update. Key and path both go
    // in: the key is stored as StockClass, the path is shown in the box and stored as ClassPath.
    dlg.m_Params.SetInt(".", "StockClass", classKey);
    dlg.m_Params.SetString(".", "ClassPath", path);
    // The dialog has put the new KeyId and the typed values into m_Params, so the row is added
    // from the document without reading the page again.
    if (dlg.DoModal() == IDOK)
        AddRowFromDocument(dlg.m_Params);
}

void CStockChanceListView::ShowProvider()
{
    const int key = SelectedRowKey("请选择要修改的信息!");
    if (key < 1)
        return;
    // The key passed is the chance's, not the customer's: the helper is told the table and finds
    // the customer from that record.
    ShowCustomerOfRecord(this, m_pConnection, "StockChance", key, "供应商资料已经不存在");
}

void CStockChanceListView::AddProvider()
{
    CCustomerEditDlg dlg;
    dlg.m_pConnection = m_pConnection;
    dlg.m_strCategory = "供应商";
    // Ticked, so the provider is also among those the provider lists offer.
    dlg.m_bProvider = true;
    // The result is not used, because a new customer changes no row of this grid.
    dlg.DoModal();
}
