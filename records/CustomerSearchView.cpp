/*
 * Runs the customer search list: OnCommand takes the toolbar and menu commands it knows and leaves
 * the rest, such as paging and moving to a category, to the base class. The list is driven by
 * m_query: OnSearch rebuilds its conditions and reloads, and the address export runs the same
 * query. Adding and deleting change the grid directly instead of querying again. OnImport maps CSV
 * columns to customer fields, then writes the rows and files them through FileImportedRecords
 * inside one transaction.
 */
#include "records/CustomerSearchView.h"

#include "platform/win/Cursor.h"
#include "platform/win/FileDialog.h"
#include "records/AddressList.h"
#include "records/CustomerCascade.h"
#include "records/CustomerEditDlg.h"
#include "records/CustomerSearchDlg.h"
#include "records/RecordMenus.h"
#include "shared/db/CsvImporter.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbFunctions.h"
#include "shared/db/DbTransaction.h"
#include "shared/db/FieldDefList.h"
#include "shared/db/SqlUpdate.h"
#include "shared/db/TimeText.h"
#include "shared/lists/CustomizeFieldPanel.h"
#include "shared/lists/ImportCSVDlg.h"

namespace {

constexpr const char* kRoded = "roded";

// Pairs a column of CustomerData with the caption offered in the mapping dialog. OnImport gets
// captions back and translates them to names, so two targets with one caption could not be told
// apart.
struct Target
{
    const char* name;
    const char* caption;
};
// The customer fields a CSV column may fill, all text.
const Target kImportTargets[] = {
    { "CustomerName", "客户名称" }, { "Contact", "联系人" },  { "Mobile", "手机号码" }, { "Phone", "电话" },
    { "Fax", "传真" },              { "Address", "通讯地址" }, { "ZIPCode", "邮政编码" }, { "Province", "省份" },
    { "City", "城市" },             { "Homepage", "网站主页" }, { "Email", "电子邮件" }, { "Handler", "经理人" },
    { "FDSource", "客户来源" },     { "FDLevel", "等级" },     { "Comment", "备注" },
};

// Ties an export command to the kind of address, the file filter and the closing message, so a
// further export needs a row here and a case in OnCommand.
struct ExportCommand
{
    UINT id;
    addresslist::Kind kind;
    const char* filter;
    const char* done; // "%d" is the count
};
const ExportCommand kExports[] = {
    { ID_EXPORT_EMAIL, addresslist::Kind::Email, "邮件地址列表 (*.txt)|*.txt|所有文件 (*.*)|*.*||", "共导出 %d 个邮件地址" },
    { ID_EXPORT_MOBILE, addresslist::Kind::Mobile, "手机号码列表 (*.txt)|*.txt|所有文件 (*.*)|*.*||", "共导出 %d 个手机号码" },
    { ID_EXPORT_FAX, addresslist::Kind::Fax, "传真号码列表 (*.txt)|*.txt|所有文件 (*.*)|*.*||", "共导出 %d 个传真号码" },
};

// Puts the count in place of the first "%d": with 12, "共导出 %d 个传真号码" becomes "共导出 12 个传真号码". The
// format must contain "%d", because replace throws when find returns npos.
std::string WithCount(const char* format, int count)
{
    std::string text = format;
    text.replace(text.find("%d"), 2, std::to_string(count));
    return text;
}

} // namespace

CCustomerSearchView::CCustomerSearchView()
{
    RegisterRecordMenus();
    m_desc.table = "CustomerData";
    m_desc.columns = {
        { "KeyId", "编号" },      { "CustomerName", "客户名称" }, { "Handler", "经理人" }, { "Contact", "联系人" },
        { "Mobile", "手机号码" }, { "Email", "电子邮件" },         { "Phone", "电话" },     { "Fax", "传真" },
        { "Comment", "备注" },    { "LastTime", "时间" },
    };
    m_desc.orderBy = " order by LastTime desc ";
    m_desc.widthKey = "ListCustomer";
    m_desc.gridId = IDC_GRID;
    m_desc.toolbarHeight = 24;
    // The export button carries command 0 and names a menu instead; the three ID_EXPORT commands
    // arrive in OnCommand on their own.
    m_desc.buttons = {
        { "添加", ID_LIST_ADD, 60 },      { "编辑", ID_LIST_EDIT, 60 },     { "删除", ID_LIST_DELETE, 60 },
        { "查找", ID_LIST_FIND, 60 },     { "上页", ID_LIST_PREVPAGE, 50 }, { "下页", ID_LIST_NEXTPAGE, 50 },
        { "导入", ID_LIST_IMPORT, 60 },   { "导出", 0, 60, IDM_EXPORT_MENU }, { "变更分类", ID_LIST_MOVE, 80 },
    };
    m_desc.buttonImageFromFile = true;
    m_desc.classField = "CustomerClass";
    m_desc.moveClassTable = "CustomerClass";
    m_desc.noSelectionToMove = "请选择要变更的客户";
}

CCustomerSearchView::~CCustomerSearchView() = default;

BOOL CCustomerSearchView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Lets through menu items and button clicks, whose high word is 0, and accelerators, whose
    // lParam is 0. Notifications from controls with another code go to the base class, even if
    // their control id equals a command id.
    if (HIWORD(wParam) == 0 || lParam == 0) {
        switch (UINT id = LOWORD(wParam)) {
        case ID_LIST_ADD: OnAddCustomer(); return TRUE;
        case ID_LIST_EDIT: OnEditCustomer(); return TRUE;
        case ID_LIST_DELETE: OnDeleteCustomer(); return TRUE;
        case ID_LIST_FIND: OnSearch(); return TRUE;
        case ID_LIST_IMPORT: OnImport(); return TRUE;
        case ID_LIST_RELOAD: LoadCurrentPage(); return TRUE;
        case ID_EXPORT_EMAIL:
        case ID_EXPORT_MOBILE:
        case ID_EXPORT_FAX: OnExportAddresses(id); return TRUE;
        default: break;
        }
    }
    return CCustomerDetailListView::OnCommand(wParam, lParam);
}

void CCustomerSearchView::OnAddCustomer()
{
    // The dialog gets its connection and starting values before DoModal. Class 0 with the path
    // "未分类/" is the same filing that FileImportedRecords gives to imported customers. After OK the
    // new row is built from the dialog's result document.
    CCustomerEditDlg dlg;
    dlg.m_pConnection = m_pConnection;
    dlg.m_nClassId = 0;
    dlg.m_strClassPath = "未分类/";
    dlg.m_strHandler = m_strUserName;
    dlg.StartAsListed(m_strFilter);
    if (dlg.DoModal() == IDOK)
        AddRowFromDocument(dlg.m_Params);
}

void CCustomerSearchView::OnDeleteCustomer()
{
    int row = GetTopSelectedRow();
    if (row < 1) {
        MessageBox("请选择要删除的信息!");
        return;
    }
    if (MessageBox("所有与此客户相关的联系人，沟通记录，销售记录，采购记录等都将被删除!\r\n\r\n确定要删除此客户资料吗?",
                   "警告", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // Only the top selected customer is removed, with everything recorded about it, in
    // one transaction: a failure leaves it whole.
    int key = GetRowKey(row);
    // The key test comes first, so the delete is not tried for a row without a valid key, and the
    // message below tells the two cases apart.
    if (key < 1 || !customerdb::DeleteWithRelated(m_pConnection, key)) {
        MessageBox(key < 1 ? std::string("指定的数据不存在!") : DbErrorMessage(m_pConnection->m_strError, "delete customer " + std::to_string(key)));
        return;
    }
    m_wndGrid.DeleteRow(row);
    m_wndGrid.Refresh();
    // Row numbers start at 1 and the count includes row 0. With rows 1 to 3, deleting row 3 leaves
    // a count of 3, so the selection steps back to row 2; deleting row 1 keeps row 1, now the next
    // customer. Deleting the only row gives 0 and takes the else branch.
    if (row >= m_wndGrid.GetRowCount())
        --row;
    if (row >= 1) {
        m_wndGrid.SetSelectedRange(row, 1, row, m_wndGrid.GetColumnCount() - 1);
        OnRecordSelected(GetRowKey(row));
    } else {
        // Key 0 stands for no customer, so the details of the deleted one do not stay on screen.
        OnRecordSelected(0);
    }
}

void CCustomerSearchView::OnSearch()
{
    CCustomerSearchDlg dlg;
    if (dlg.DoModal() != IDOK)
        return;
    // Clearing also drops the fixed condition that tells customers, channels and providers apart,
    // so m_strFilter has to be added again before the typed criteria.
    m_query.m_arrConditions.clear();
    if (!m_strFilter.empty())
        m_query.AddCondition(m_strFilter);
    for (const std::string& condition : CustomerSearchConditions(dlg.m_Params))
        m_query.AddCondition(condition);
    // The new result may have fewer pages than the old one, so the list starts again at the first.
    m_query.m_nPage = 0;
    LoadCurrentPage();
}

void CCustomerSearchView::OnImport()
{
    CFileDialog file(TRUE, "csv", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "CSV文本文件 (*.csv)|*.csv|所有文件 (*.*)|*.*||", this);
    if (file.DoModal() != IDOK)
        return;
    std::string path = file.GetPathName();

    CFieldDefList targets;
    for (const Target& t : kImportTargets)
        targets.Add(t.name, t.caption, 200);
    // Custom fields join the fixed ones as targets. The list must outlive the dialog and the
    // importer, which both receive its address.
    AppendCustomFields(&targets, m_pConnection, "CustomerData");

    CImportCSVDlg dlg;
    dlg.SetTargetFields(&targets);
    dlg.m_strSourceFile = path;
    dlg.InitModalIndirect(this);
    if (dlg.DoModal() != IDOK)
        return;
    std::vector<std::string> chosen;
    dlg.GetChosenFields(chosen);
    // An empty target skips its column; the dialog refused unknown and doubled targets.
    std::vector<std::string> columns;
    bool anyMapped = false;
    for (const std::string& caption : chosen) {
        // Turns a caption into its column name, "手机号码" into Mobile. A skipped column still adds an
        // empty entry, so that the positions keep matching the columns of the file.
        const char* name = caption.empty() ? nullptr : targets.NameOf(caption);
        columns.emplace_back(name ? name : "");
        anyMapped = anyMapped || name;
    }
    if (!anyMapped && !chosen.empty()) {
        MessageBox("没有要导入的列。");
        return;
    }
    columns.emplace_back("#");

    CWaitCursor wait;
    CCsvImporter importer;
    importer.SetConnection(m_pConnection);
    importer.m_pFieldDefs = &targets;
    int count = 0;
    std::string error;
    {
        // The records and their filing are kept together or not at all.
        CDbTransaction trans(m_pConnection);
        // Outside a transaction another desk could take the keys read here.
        if (!trans.IsActive()) {
            MessageBox(DbErrorMessage(m_pConnection ? m_pConnection->m_strError : std::string(), "begin transaction"));
            return;
        }
        // This text serves only as the description in the error message; GetMaxKeyId is called
        // with the table name.
        const char* maxKeySql = " select max(keyid) as maxid from CustomerData ";
        // Must be read before the import, because it marks the border between old and new records.
        // If it is 120 and three rows come in as 121 to 123, the filing condition KeyId>120 picks
        // just those.
        int maxKey = GetMaxKeyId(m_pConnection, "CustomerData");
        if (maxKey < 0) {
            MessageBox(DbErrorMessage(m_pConnection->m_strError, maxKeySql));
            return;
        }
        count = importer.Import(path, "CustomerData", &columns);
        error = importer.m_strError;
        // The commit is tried only after the filing succeeded. If either fails, the block ends
        // without a commit, and the count is set to 0 so that the message does not report records
        // that were not kept.
        if (count > 0 && (!FileImportedRecords(maxKey) || !trans.Commit())) {
            error = DbErrorMessage(m_pConnection->m_strError, "update CustomerData (imported records)", &targets);
            count = 0;
        }
    }
    std::string message = std::to_string(count) + "条记录成功导入";
    // Rows the importer could not write are not hidden behind the count.
    if (!error.empty())
        message += "\r\n" + error;
    MessageBox(message);
}

// Sets the filing fields of the new records with one update, so all of them share one time.
// Returns 0 when the statement cannot be built; the caller takes 0 as failure and does not commit.
int CCustomerSearchView::FileImportedRecords(int nKeyAbove)
{
    // Imported customers are direct customers without a category, like those added here,
    // and carry the time of the import so that they sort first and 开发时间 finds them.
    std::string now = timetext::Now();
    CSqlUpdate update;
    update.SetTable("CustomerData");
    update.SetString("ClassPath", "未分类/");
    update.SetLong("CustomerClass", 0);
    update.SetString("Category", "直接客户");
    update.SetLong("IsReseller", 0);
    update.SetLong("IsProvider", 0);
    update.SetString("RegTime", now);
    update.SetString("LastTime", now);
    // The comparison is strict: the record that held the highest key before the import stays
    // untouched.
    update.AddCondition("KeyId>" + std::to_string(nKeyAbove));
    const char* built = update.Build(m_pConnection);
    return built ? m_pConnection->Execute(built) : 0;
}

void CCustomerSearchView::OnExportAddresses(UINT nCommand)
{
    const ExportCommand* command = nullptr;
    for (const ExportCommand& e : kExports)
        if (e.id == nCommand)
            command = &e;
    if (!command)
        return;
    // The right is checked before the file dialog opens, so a refused user is not asked for a file
    // name first. The comparison is exact, including case.
    if (m_strUserName != kRoded) {
        MessageBox("权限不足");
        return;
    }
    CFileDialog file(FALSE, "txt", nullptr, 0, command->filter, this);
    if (file.DoModal() != IDOK)
        return;
    const char* sql = m_query.BuildSQL();
    if (!sql)
        return;
    // Every record of the current query, not only the page on screen.
    CWaitCursor wait;
    // The result has three outcomes: noRecords is tested first, then a negative count means
    // failure with the text in error, and otherwise count is the number reported.
    addresslist::Result result = addresslist::Export(m_pConnection, sql, command->kind, file.GetPathName());
    if (result.noRecords)
        MessageBox("没有符合条件的记录");
    else if (result.count < 0)
        MessageBox(result.error);
    else
        MessageBox(WithCount(command->done, result.count));
}
