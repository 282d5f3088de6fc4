#include "records/StockChanceEditDlg.h"

#include "platform/text/Numbers.h"
#include "platform/win/DialogTemplate.h"
#include "records/RecordDocument.h"
#include "records/SelectCustomerDlg.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbFunctions.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/SqlInsert.h"
#include "shared/db/SqlUpdate.h"
#include "shared/lists/ClassSelectDlg.h"

namespace {

enum : UINT {
    IDC_CUSTOMERNAME = 1002,
    IDC_KEYID = 1005,
    IDC_CLASSPATH = 1006,
    IDC_COMMENT = 1007,
    IDC_PRICE = 1008,
    IDC_NAME = 1012,
};

constexpr const char* kMissing = "指定的数据不存在!";

std::string Text(const char* value) { return value ? value : ""; }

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
{
    static const bool registered = (RegisterTemplate(), true);
    (void)registered;
}

CStockChanceEditDlg::~CStockChanceEditDlg() = default;

BOOL CStockChanceEditDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_PRICE, "0");
    if (int provider = m_Params.GetInt(".", "CustomerId"); provider > 0)
        LoadProvider(provider);
    SetDlgItemText(IDC_CLASSPATH, Text(m_Params.GetString(".", "ClassPath")));
    int key = EditedRecordKey(m_Params);
    if (key == 0)
        return TRUE;
    // A chance that cannot be read is not offered with empty boxes: OK would overwrite the
    // stored chance with blanks.
    if (key < 0) {
        MessageBox(kMissing);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    std::string sql = "select * from StockChance where keyid=" + std::to_string(key);
    CDbRecordset rs(m_pConnection);
    if (!rs.Open(sql)) {
        MessageBox(sql + "\r\n" + rs.m_strError);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    if (rs.IsEOF()) {
        MessageBox(kMissing);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    SetDlgItemText(IDC_KEYID, std::to_string(key));
    SetDlgItemText(IDC_NAME, Text(rs.GetFieldString("Name")));
    SetDlgItemText(IDC_CUSTOMERNAME, Text(rs.GetFieldString("CustomerName")));
    SetDlgItemText(IDC_CLASSPATH, Text(rs.GetFieldString("ClassPath")));
    SetDlgItemText(IDC_PRICE, Text(rs.GetFieldString("Price")));
    SetDlgItemText(IDC_COMMENT, Text(rs.GetFieldString("Comment")));
    m_bLoaded = true;
    return TRUE;
}

void CStockChanceEditDlg::LoadProvider(int nCustomerId)
{
    std::string sql = "select * from CustomerData where keyid=" + std::to_string(nCustomerId);
    CDbRecordset rs(m_pConnection);
    if (!rs.Open(sql)) {
        MessageBox(sql + "\r\n" + rs.m_strError);
        return;
    }
    if (rs.IsEOF())
        return;
    std::string name = Text(rs.GetFieldString("CustomerName"));
    m_Params.SetString(".", "CustomerName", name);
    SetDlgItemText(IDC_CUSTOMERNAME, name);
}

BOOL CStockChanceEditDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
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
}

void CStockChanceEditDlg::OnOK()
{
    int key = EditedRecordKey(m_Params);
    if (key == 0)
        Insert();
    else if (key > 0 && m_bLoaded)
        Update(key);
    else
        MessageBox(kMissing);
}

void CStockChanceEditDlg::CollectFields(std::string& name, double& price, std::string& comment)
{
    name = GetDlgItemText(IDC_NAME);
    price = text::AtofPrefix(GetDlgItemText(IDC_PRICE));
    comment = GetDlgItemText(IDC_COMMENT);
    m_Params.SetString(".", "Name", name);
    m_Params.SetString(".", "Price", text::FormatFixed(price, 5));
    m_Params.SetString(".", "Comment", comment);
}

void CStockChanceEditDlg::Insert()
{
    // A failed key query must not number the chance 0 (or clash with another).
    int maxKey = GetMaxKeyId(m_pConnection, "StockChance");
    if (maxKey < 0) {
        MessageBox(m_pConnection ? m_pConnection->m_strError : std::string());
        return;
    }
    std::string name, comment;
    double price = 0;
    CollectFields(name, price, comment);
    CSqlInsert insert;
    insert.SetTable("StockChance");
    insert.SetLong("KeyId", maxKey + 1);
    insert.SetString("CustomerName", Text(m_Params.GetString(".", "CustomerName")));
    insert.SetLong("CustomerId", m_Params.GetInt(".", "CustomerId"));
    insert.SetLong("StockClass", m_Params.GetInt(".", "StockClass"));
    insert.SetString("ClassPath", GetDlgItemText(IDC_CLASSPATH));
    insert.SetString("Name", name);
    insert.SetDouble("Price", price);
    insert.SetString("Comment", comment);
    const char* built = insert.Build();
    std::string sql = built ? built : "";
    if (sql.empty() || !m_pConnection->Execute(sql)) {
        MessageBox(sql + "\r\n" + (sql.empty() ? insert.m_strError : m_pConnection->m_strError));
        return;
    }
    m_Params.SetInt(".", "KeyId", maxKey + 1);
    EndDialog(IDOK);
}

void CStockChanceEditDlg::Update(int nKeyId)
{
    std::string name, comment;
    double price = 0;
    CollectFields(name, price, comment);
    CSqlUpdate update;
    update.SetTable("StockChance");
    update.AddCondition("KeyId = " + std::to_string(nKeyId));
    update.SetString("Name", name);
    update.SetDouble("Price", price);
    update.SetString("Comment", comment);
    // The category chosen with 选择... is kept, not silently dropped.
    if (m_bClassChosen) {
        update.SetLong("StockClass", m_Params.GetInt(".", "StockClass"));
        update.SetString("ClassPath", Text(m_Params.GetString(".", "ClassPath")));
    }
    const char* built = update.Build();
    std::string sql = built ? built : "";
    int affected = 0;
    if (sql.empty() || !m_pConnection->Execute(sql, &affected)) {
        MessageBox(sql + "\r\n" + (sql.empty() ? update.m_strError : m_pConnection->m_strError));
        return;
    }
    // The chance was removed meanwhile: saying "saved" would be untrue.
    if (affected < 1) {
        MessageBox(kMissing);
        return;
    }
    EndDialog(IDOK);
}
