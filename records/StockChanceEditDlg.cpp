/*
 * Edits or adds one stock chance, with m_Params as the document shared with the caller. A key of 0
 * in m_Params makes OnOK insert under a new number; another key makes it save through m_record,
 * which is given Update to write and Load to read the row again. The two choosers put their result
 * into m_Params and raise a flag, and Update writes the category or provider only when its flag is
 * up. Both ways of writing pass HoldParents, so a chance is not saved under a chosen provider or
 * category that is gone.
 */
#include "records/StockChanceEditDlg.h"

#include "platform/text/Numbers.h"
#include "platform/win/DialogTemplate.h"
#include "records/SelectCustomerDlg.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/ParentRow.h"
#include "shared/db/RecordInsert.h"
#include "shared/db/SqlInsert.h"
#include "shared/db/SqlUpdate.h"
#include "shared/lists/ClassSelectDlg.h"
#include "shared/views/BoxReaders.h"

namespace {

enum : UINT {
    IDC_CUSTOMERNAME = 1002,
    IDC_KEYID = 1005,
    IDC_CLASSPATH = 1006,
    IDC_COMMENT = 1007,
    IDC_PRICE = 1008,
    IDC_NAME = 1012,
};

std::string Text(const char* value) { return value ? value : ""; }

// One table ties box, column and label together: the constructor hands it to m_record and Load
// fills the boxes from it. KeyId, CustomerId and StockClass have no entry, so code that needs them
// handles them by hand.
const BoxField kBoxes[] = {
    { IDC_NAME, "Name", "产品名称" },
    { IDC_CUSTOMERNAME, "CustomerName", "客户名称" },
    { IDC_CLASSPATH, "ClassPath", "分类" },
    { IDC_PRICE, "Price", "价格" },
    { IDC_COMMENT, "Comment", "详细信息" },
};

} // namespace

void CStockChanceEditDlg::RegisterTemplate()
{
    const DWORD edit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD label = WS_VISIBLE;
    win::DialogTemplate t;
    t.style = DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = 251;
    t.cy = 240;
    t.caption = "采购机会";
    t.fontFace = "宋体";
    t.fontPoints = 9;
    // The category and customer boxes are read-only because each shows the text of a key kept in
    // m_Params; typing there would part the text from its key.
    t.items = {
        { "Static", IDC_STATIC, "编号", 7, 10, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "分类", 7, 28, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "客户名称", 7, 44, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "产品名称", 7, 62, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "价格", 7, 80, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "详细信息", 7, 97, 45, 8, label, 0 },
        { "Edit", IDC_KEYID, "", 55, 7, 108, 14, edit | ES_READONLY, 0 },
        { "Edit", IDC_CLASSPATH, "", 55, 25, 144, 14, edit | ES_READONLY, 0 },
        { "Button", IDC_CHOOSE_CLASS, "选择...", 207, 25, 37, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0 },
        { "Edit", IDC_CUSTOMERNAME, "", 55, 41, 144, 14, edit | ES_READONLY, 0 },
        { "Edit", IDC_NAME, "", 55, 59, 189, 14, edit, 0 },
        { "Edit", IDC_PRICE, "", 55, 77, 107, 14, edit, 0 },
        { "Edit", IDC_COMMENT, "", 7, 108, 237, 105,
            WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 0 },
        { "Button", IDOK, "确定", 89, 219, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0 },
        { "Button", IDCANCEL, "取消", 161, 219, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0 },
    };
    CDialog::RegisterTemplate(nullptr, IDD, t);
}

CStockChanceEditDlg::CStockChanceEditDlg()
    : CDialog(IDD, nullptr)
    , m_record("StockChance", FieldNames(kBoxes))
{
    // The columns were given in the initializer list; this adds the table with the labels to the
    // same record.
    m_record.NameFields(kBoxes);
    static const bool registered = (RegisterTemplate(), true);
    (void)registered;
}

CStockChanceEditDlg::~CStockChanceEditDlg() = default;

BOOL CStockChanceEditDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The defaults go in first and a stored record overwrites them below, so the order matters:
    // for an existing chance Load must have the last word on price, customer name and category.
    SetDlgItemText(IDC_PRICE, "0");
    if (int provider = m_Params.GetInt(".", "CustomerId"); provider > 0)
        LoadProvider(provider);
    SetDlgItemText(IDC_CLASSPATH, Text(m_Params.GetString(".", "ClassPath")));
    int key = EditedRecordKey(m_Params);
    if (key == 0)
        return TRUE;
    // A chance that cannot be read is not offered with empty boxes: OK would overwrite the
    // stored chance with blanks.
    if (!Load(key))
        EndDialog(IDCANCEL);
    return TRUE;
}

// Serves both the first fill and the reload that OnOK hands to Save. On failure it returns before
// touching a box or m_Params.
int CStockChanceEditDlg::Load(int nKeyId)
{
    CDbRecordset rs(m_pConnection);
    if (!m_record.Open(this, m_pConnection, rs, nKeyId))
        return 0;
    SetDlgItemText(IDC_KEYID, std::to_string(nKeyId));
    ShowFields(*this, rs, kBoxes);
    // What the stored record holds now, not a category or provider chosen before a reload.
    if (m_bClassChosen) {
        m_Params.SetInt(".", "StockClass", int(rs.GetFieldLong("StockClass")));
        m_Params.SetString(".", "ClassPath", GetDlgItemText(IDC_CLASSPATH));
        m_bClassChosen = false;
    }
    if (m_bProviderChosen) {
        m_Params.SetInt(".", "CustomerId", int(rs.GetFieldLong("CustomerId")));
        m_Params.SetString(".", "CustomerName", GetDlgItemText(IDC_CUSTOMERNAME));
        m_bProviderChosen = false;
    }
    return 1;
}

// Takes the name from the customer row, not from the caller, and puts it in both m_Params, where
// Insert reads it, and the box. When the row cannot be opened both stay as they were.
void CStockChanceEditDlg::LoadProvider(int nCustomerId)
{
    CDbRecordset rs;
    if (OpenRowByKey(this, m_pConnection, rs, "CustomerData", nCustomerId) != 1)
        return;
    std::string name = Text(rs.GetFieldString("CustomerName"));
    m_Params.SetString(".", "CustomerName", name);
    SetDlgItemText(IDC_CUSTOMERNAME, name);
}

BOOL CStockChanceEditDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Lets through button clicks and commands without a control, such as a menu's. The provider
    // chooser depends on this, since it has only a command id.
    if (HIWORD(wParam) == BN_CLICKED || lParam == 0) {
        switch (LOWORD(wParam)) {
        case IDC_CHOOSE_CLASS:
            ChooseClass();
            return TRUE;
        case IDC_CHOOSE_PROVIDER:
            ChooseProvider();
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CStockChanceEditDlg::ChooseClass()
{
    CClassSelectDlg dlg(this);
    dlg.m_pConnection = m_pConnection;
    dlg.m_strTable = "StockClass";
    dlg.m_strTitle = "采购项目";
    if (dlg.DoModal() != IDOK)
        return;
    // Nothing is written to the database yet. Key, path and flag must change together: Update
    // takes the first two from m_Params and trusts the flag to say they are new.
    m_Params.SetInt(".", "StockClass", dlg.m_nKeyId);
    m_Params.SetString(".", "ClassPath", dlg.m_strPath);
    SetDlgItemText(IDC_CLASSPATH, dlg.m_strPath);
    m_bClassChosen = true;
}

void CStockChanceEditDlg::ChooseProvider()
{
    CSelectCustomerDlg dlg(this);
    dlg.m_pConnection = m_pConnection;
    dlg.m_strCategory = "供应商";
    if (dlg.DoModal() != IDOK)
        return;
    m_Params.SetInt(".", "CustomerId", dlg.m_nCustomerId);
    m_Params.SetString(".", "CustomerName", dlg.m_strCustomerName);
    SetDlgItemText(IDC_CUSTOMERNAME, dlg.m_strCustomerName);
    m_bProviderChosen = true;
}

void CStockChanceEditDlg::OnOK()
{
    double price = 0;
    // Refuses a price that cannot be read before any field is collected, so the dialog stays open
    // and neither m_Params nor the database has changed.
    if (!ReadMoneyBox(*this, IDC_PRICE, "价格", price))
        return;
    int key = EditedRecordKey(m_Params);
    if (key == 0)
        Insert();
    else if (m_record.Save(
                 this, m_pConnection, [this] { return Update(); }, [this, key] { Load(key); }))
        EndDialog(IDOK);
}

// Writes to m_Params before the database is touched, so after a failed save the document already
// holds the typed values. They count as saved only after IDOK.
void CStockChanceEditDlg::CollectFields(std::string& name, double& price, std::string& comment)
{
    name = GetDlgItemText(IDC_NAME);
    price = 0; // read by OnOK before
    text::ReadMoney(GetDlgItemText(IDC_PRICE), price);
    comment = GetDlgItemText(IDC_COMMENT);
    m_Params.SetString(".", "Name", name);
    m_Params.SetString(".", "Price", text::FormatFixed(price, 5));
    m_Params.SetString(".", "Comment", comment);
}

void CStockChanceEditDlg::Insert()
{
    std::string name, comment;
    double price = 0;
    CollectFields(name, price, comment);
    CSqlInsert insert;
    insert.SetTable("StockChance");
    insert.SetString("CustomerName", Text(m_Params.GetString(".", "CustomerName")));
    insert.SetLong("CustomerId", m_Params.GetInt(".", "CustomerId"));
    insert.SetLong("StockClass", m_Params.GetInt(".", "StockClass"));
    insert.SetString("ClassPath", GetDlgItemText(IDC_CLASSPATH));
    insert.SetString("Name", name);
    insert.SetDouble("Price", price);
    insert.SetString("Comment", comment);
    // The key is taken and the chance inserted in one transaction: a failed key query
    // numbers nothing, and another desk's chance cannot take the same key meanwhile.
    std::string sql, buildError;
    // The lambda runs with the key InsertNumbered picked. The parents are held first, then the key
    // joins the otherwise finished insert, and sql keeps the statement for the error message.
    // Returning false gives up the insert, and a result of 0 means no chance was added.
    int newKey = InsertNumbered(m_pConnection, "StockChance", [&](int key) {
        if (!HoldParents(m_Params.GetInt(".", "CustomerId"), m_Params.GetInt(".", "StockClass"), buildError))
            return false;
        insert.SetLong("KeyId", key);
        const char* built = insert.Build(m_pConnection);
        if (!built) {
            buildError = insert.m_strError;
            return false;
        }
        sql = built;
        return m_pConnection->Execute(sql) == 1;
    });
    if (newKey == 0) {
        // A text from HoldParents or from building the statement wins, as the connection may know
        // nothing of it; otherwise the connection's own error is shown. sql is still empty when
        // the failure came before Build.
        std::string error = !buildError.empty() ? buildError
            : m_pConnection                     ? m_pConnection->m_strError
                                                : std::string();
        MessageBox(m_record.Failure(error, sql));
        return;
    }
    // The new key goes back to the caller, which needs it to show the row.
    m_Params.SetInt(".", "KeyId", newKey);
    EndDialog(IDOK);
}

int CStockChanceEditDlg::Update()
{
    std::string name, comment;
    double price = 0;
    CollectFields(name, price, comment);
    CSqlUpdate update;
    update.SetString("Name", name);
    update.SetDouble("Price", price);
    update.SetString("Comment", comment);
    // The category and the provider chosen with their buttons are kept, not silently
    // dropped: the row of the list shows them after OK.
    const int provider = m_bProviderChosen ? m_Params.GetInt(".", "CustomerId") : 0;
    const int stockClass = m_bClassChosen ? m_Params.GetInt(".", "StockClass") : 0;
    if (m_bProviderChosen) {
        update.SetLong("CustomerId", provider);
        update.SetString("CustomerName", Text(m_Params.GetString(".", "CustomerName")));
    }
    if (m_bClassChosen) {
        update.SetLong("StockClass", stockClass);
        update.SetString("ClassPath", Text(m_Params.GetString(".", "ClassPath")));
    }
    // A provider or category gone refuses the update; its message waits until the save
    // rolled back.
    if (m_bProviderChosen || m_bClassChosen)
        HoldParents(provider, stockClass, update.m_strError);
    return m_record.Update(this, m_pConnection, update);
}

// Must be called inside the saving transaction, or the hold would not last until the write.
// Provider comes before category for both callers, and the first one that fails ends the loop, so
// error names one cause only.
bool CStockChanceEditDlg::HoldParents(int nProviderId, int nClassId, std::string& error)
{
    // 0 names no provider and the root category.
    for (auto [table, key] : { std::pair { "CustomerData", nProviderId }, std::pair { "StockClass", nClassId } }) {
        int found = key ? HoldParentRow(m_pConnection, table, key) : 1;
        if (found != 1) {
            // 0 means the row is gone; another value that is not 1 means the query failed, and
            // then the connection has the reason.
            error = found == 0 ? kParentGone : m_pConnection->m_strError;
            return false;
        }
    }
    return true;
}
