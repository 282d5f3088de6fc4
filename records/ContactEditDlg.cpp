#include "records/ContactEditDlg.h"

#include "platform/win/DataExchange.h"
#include "platform/win/DialogTemplate.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/RecordInsert.h"
#include "shared/db/SqlUpdate.h"
#include "shared/views/EditedRecord.h"

namespace {

enum : UINT {
    IDC_CUSTOMERNAME = 1002,
    IDC_MOBILE = 1003,
    IDC_KEYID = 1005,
    IDC_ICQ = 1006,
    IDC_NETCODE = 1007,
    IDC_NETCODECLASS = 1009,
    IDC_NAME = 1012,
    IDC_EMAIL = 1125,
    IDC_PHONE = 1126,
};

const BoxField kBoxes[] = {
    { IDC_NAME, "Name" },
    { IDC_CUSTOMERNAME, "CustomerName" },
    { IDC_MOBILE, "Mobile" },
    { IDC_EMAIL, "Email" },
    { IDC_PHONE, "Phone" },
    { IDC_ICQ, "ICQ" },
    { IDC_NETCODECLASS, "NetCodeClass" },
    { IDC_NETCODE, "NetCode" },
};

} // namespace

void CContactEditDlg::RegisterTemplate()
{
    const DWORD edit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD label = WS_VISIBLE;
    win::DialogTemplate t;
    t.style = DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = 184;
    t.cy = 208;
    t.caption = "联系人资料";
    t.fontFace = "宋体";
    t.fontPoints = 9;
    t.items = {
        { "Static", IDC_STATIC, "编号", 7, 10, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "联系人", 7, 28, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "客户名称", 7, 48, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "手机", 7, 65, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "电话", 7, 83, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "电子邮件", 7, 100, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "QQ", 7, 116, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "在线沟通方式", 7, 133, 62, 8, label, 0 },
        { "Static", IDC_STATIC, "在线沟通号码", 7, 152, 62, 8, label, 0 },
        { "Edit", IDC_KEYID, "", 55, 7, 108, 14, edit | ES_READONLY, 0 },
        { "Edit", IDC_NAME, "", 55, 25, 108, 14, edit, 0 },
        { "Edit", IDC_CUSTOMERNAME, "", 55, 45, 108, 14, edit, 0 },
        { "Edit", IDC_MOBILE, "", 55, 62, 108, 14, edit, 0 },
        { "Edit", IDC_PHONE, "", 55, 80, 108, 14, edit, 0 },
        { "Edit", IDC_EMAIL, "", 55, 97, 108, 14, edit, 0 },
        { "Edit", IDC_ICQ, "", 55, 113, 108, 14, edit, 0 },
        { "ComboBox", IDC_NETCODECLASS, "", 72, 130, 91, 104,
            WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL, 0 },
        { "Edit", IDC_NETCODE, "", 72, 149, 91, 14, edit, 0 },
        { "Button", IDOK, "确定", 26, 187, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0 },
        { "Button", IDCANCEL, "取消", 102, 187, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0 },
    };
    CDialog::RegisterTemplate(nullptr, IDD, t);
}

CContactEditDlg::CContactEditDlg()
    : CDialog(IDD, nullptr)
    , m_record("ContactData", FieldNames(kBoxes))
{
    static const bool registered = (RegisterTemplate(), true);
    (void)registered;
}

CContactEditDlg::~CContactEditDlg() = default;

void CContactEditDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NETCODECLASS, m_cbNetCodeClass);
}

BOOL CContactEditDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (const char* kind : { "淘宝旺旺", "MSN", "贸易通" })
        m_cbNetCodeClass.AddString(kind);

    int key = EditedRecordKey(m_Params);
    if (key == 0) {
        LoadCustomer();
        return TRUE;
    }
    // A contact that cannot be read is not offered with empty boxes: OK would overwrite
    // the stored contact with blanks.
    if (!LoadContact(key))
        EndDialog(IDCANCEL);
    return TRUE;
}

int CContactEditDlg::LoadContact(int nKeyId)
{
    CDbRecordset rs(m_pConnection);
    if (!m_record.Open(this, m_pConnection, rs, nKeyId))
        return 0;
    SetDlgItemText(IDC_KEYID, std::to_string(nKeyId));
    ShowFields(*this, rs, kBoxes);
    return 1;
}

void CContactEditDlg::LoadCustomer()
{
    CDbRecordset rs;
    const BoxField boxes[] = { { IDC_CUSTOMERNAME, "CustomerName" } };
    if (OpenRowByKey(this, m_pConnection, rs, "CustomerData", m_nCustomerId) == 1)
        ShowFields(*this, rs, boxes);
}

template <class Builder> void CContactEditDlg::CollectFields(Builder& builder)
{
    for (const BoxField& box : kBoxes) {
        std::string value = GetDlgItemText(box.id);
        builder.SetString(box.field, value);
        m_Params.SetString(".", box.field, value);
    }
}

void CContactEditDlg::OnOK()
{
    int key = EditedRecordKey(m_Params);
    if (key == 0)
        InsertContact();
    else if (m_record.Save(
                 this, m_pConnection, [this] { return UpdateContact(); }, [this, key] { LoadContact(key); }))
        EndDialog(IDOK);
}

void CContactEditDlg::InsertContact()
{
    CDbRecordset rs(m_pConnection);
    std::string newKey = InsertRecord(rs, "ContactData", [this](RecordsetFields& fields) {
        fields.SetLong("CustomerId", m_nCustomerId);
        CollectFields(fields);
    });
    if (newKey.empty()) {
        MessageBox("insert into ContactData\r\n" + rs.m_strError);
        return;
    }
    m_Params.SetString(".", "KeyId", newKey);
    EndDialog(IDOK);
}

int CContactEditDlg::UpdateContact()
{
    CSqlUpdate update;
    CollectFields(update);
    return m_record.Update(this, m_pConnection, update);
}
