/*
 * Edits one CustomerData row through two tables that pair controls with fields; the column list,
 * loading and collecting all run over them. The KeyId in m_Params decides the path: 0 leads to
 * Insert, which numbers the new row in a transaction, any other key to Load and, on OK, to Update
 * inside m_record.Save. Both writes go through CollectFields, which fills the statement and
 * m_Params together, so the calling list can refresh its row from the dialog. For a new record,
 * leaving the phone or mobile box also searches for a customer with the same number.
 */
#include "records/CustomerEditDlg.h"

#include "platform/win/Cursor.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/ParentRow.h"
#include "shared/db/RecordInsert.h"
#include "shared/db/SqlInsert.h"
#include "shared/db/SqlText.h"
#include "shared/db/SqlUpdate.h"
#include "shared/db/TimeText.h"
#include "shared/net/MobileLocation.h"
#include "shared/views/ListSql.h"

#include <QWidget>

#include <algorithm>

namespace {

// These ids tie the template items to the two tables below. A box needs the same id in both
// places, or its field is neither shown nor saved.
enum : UINT {
    IDC_HANDLER = 1001,
    IDC_MOBILE = 1003,
    IDC_HOMEPAGE = 1004,
    IDC_KEYID = 1005,
    IDC_COMMENT = 1007,
    IDC_CONTACT = 1010,
    IDC_NAME = 1012,
    IDC_ZIPCODE = 1015,
    IDC_FAX = 1018,
    IDC_PROVINCE = 1020,
    IDC_CITY = 1021,
    IDC_LEVEL = 1024,
    IDC_SOURCE = 1026,
    IDC_RESELLER = 1033,
    IDC_PROVIDER = 1034,
    IDC_LOOKUP = 1040,
    IDC_ADDRESS = 1045,
    IDC_EMAIL = 1125,
    IDC_PHONE = 1126,
};

// Every text box, its field and its label; Comment is the multi-line box.
const BoxField kTextBoxes[] = {
    { IDC_NAME, "CustomerName", "客户名称" }, { IDC_ADDRESS, "Address", "通讯地址" },
    { IDC_ZIPCODE, "ZIPCode", "邮编" },       { IDC_CONTACT, "Contact", "联系人" },
    { IDC_PHONE, "Phone", "联系电话" },       { IDC_MOBILE, "Mobile", "手机" },
    { IDC_FAX, "Fax", "传真" },               { IDC_PROVINCE, "Province", "省份" },
    { IDC_CITY, "City", "城市" },             { IDC_HOMEPAGE, "Homepage", "网址" },
    { IDC_EMAIL, "Email", "电子邮件" },       { IDC_HANDLER, "Handler", "经理人" },
    { IDC_SOURCE, "FDSource", "客户来源" },   { IDC_LEVEL, "FDLevel", "等级" },
    { IDC_COMMENT, "Comment", "用户备注" },
};

// Both flags are stored as 1 or 0. A stored value other than 1 shows as unticked and is written
// back as 0 on the next save.
const BoxField kCheckBoxes[] = { { IDC_RESELLER, "IsReseller", "代理商" }, { IDC_PROVIDER, "IsProvider", "供应商" } };

// Text fields come first, then the flags. A box added to either table is thereby covered here, in
// Load and in CollectFields; only its template item has to be added by hand.
std::vector<std::string> CustomerColumns()
{
    std::vector<std::string> columns = FieldNames(kTextBoxes);
    for (const BoxField& box : kCheckBoxes)
        columns.emplace_back(box.field);
    return columns;
}

// Known to the dialog registry as soon as the program is loaded.
const bool kTemplateRegistered = (CCustomerEditDlg::RegisterTemplate(), true);

} // namespace

void CCustomerEditDlg::RegisterTemplate()
{
    // ES_AUTOHSCROLL lets the text of a single-line box run longer than the box is wide.
    const DWORD edit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD label = WS_VISIBLE;
    win::DialogTemplate t;
    t.style = DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = 291;
    t.cy = 327;
    t.caption = "客户资料";
    t.fontFace = "宋体";
    t.fontPoints = 9;
    // Labels first; the controls follow in tab order.
    t.items = {
        { "Static", IDC_STATIC, "编号", 7, 10, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "客户名称", 7, 30, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "通讯地址", 7, 49, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "网址", 7, 66, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "电子邮件", 7, 84, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "联系人", 7, 102, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "邮编", 155, 102, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "联系电话", 7, 120, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "传真", 155, 120, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "手机", 7, 138, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "等级", 155, 138, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "省份", 7, 158, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "城市", 155, 157, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "经理人", 7, 175, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "客户来源", 155, 174, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "用户备注", 7, 207, 45, 8, label, 0 },
        { "Edit", IDC_NAME, "", 55, 27, 229, 15, edit, 0 },
        { "Edit", IDC_ADDRESS, "", 55, 46, 229, 15, edit, 0 },
        { "Edit", IDC_HOMEPAGE, "", 55, 63, 229, 15, edit, 0 },
        { "Edit", IDC_EMAIL, "", 55, 81, 229, 15, edit, 0 },
        { "Edit", IDC_CONTACT, "", 55, 99, 81, 15, edit, 0 },
        { "Edit", IDC_ZIPCODE, "", 203, 99, 81, 15, edit, 0 },
        { "Edit", IDC_PHONE, "", 55, 117, 82, 15, edit, 0 },
        { "Edit", IDC_FAX, "", 203, 117, 81, 15, edit, 0 },
        { "Edit", IDC_MOBILE, "", 55, 135, 65, 15, edit, 0 },
        { "Edit", IDC_LEVEL, "", 203, 135, 81, 15, edit, 0 },
        { "Edit", IDC_PROVINCE, "", 55, 155, 82, 15, edit, 0 },
        { "Edit", IDC_CITY, "", 203, 154, 81, 15, edit, 0 },
        { "Edit", IDC_HANDLER, "", 55, 172, 82, 15, edit, 0 },
        { "Edit", IDC_SOURCE, "", 203, 171, 81, 15, edit, 0 },
        { "Edit", IDC_COMMENT, "", 55, 204, 229, 93,
          WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 0 },
        { "Button", IDOK, "确定", 89, 306, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0 },
        { "Button", IDCANCEL, "取消", 161, 306, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0 },
        { "Edit", IDC_KEYID, "", 55, 7, 81, 14, edit | ES_READONLY, 0 },
        { "Button", IDC_RESELLER, "代理商", 56, 190, 40, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0 },
        { "Button", IDC_PROVIDER, "供应商", 115, 191, 40, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0 },
        { "Button", IDC_LOOKUP, "Q", 124, 136, 12, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0 },
    };
    CDialog::RegisterTemplate(nullptr, IDD, t);
}

CCustomerEditDlg::CCustomerEditDlg()
    : CDialog(IDD, nullptr)
    , m_strClassPath("未分类/")
    , m_strCategory("直接客户")
    , m_record("CustomerData", CustomerColumns())
{
    m_record.NameFields(kTextBoxes);
    m_record.NameFields(kCheckBoxes);
    // The initializer of a local static runs once, at the first construction, and not for each
    // dialog.
    static const bool registered = (RegisterTemplate(), true);
    (void)registered;
}

CCustomerEditDlg::~CCustomerEditDlg() = default;

BOOL CCustomerEditDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // This is only a starting value: for an existing record Load replaces it with the stored
    // handler.
    SetDlgItemText(IDC_HANDLER, m_strHandler);

    int key = EditedRecordKey(m_Params);
    if (key == 0) {
        // A new record starts with the flags its caller's list asks for.
        for (const BoxField& box : kCheckBoxes)
            CheckDlgButton(box.id, m_Params.GetInt(".", box.field) == 1 ? 1 : 0);
        // m_bProvider can only add the tick. When it is false, the flag taken from m_Params
        // stands.
        if (m_bProvider)
            CheckDlgButton(IDC_PROVIDER, 1);
        return TRUE;
    }

    // A record that cannot be read is not shown with empty boxes: saving those would
    // overwrite the stored record with blanks.
    if (!Load(key))
        EndDialog(IDCANCEL);
    return TRUE;
}

// Call this before DoModal, because OnInitDialog reads the flags from m_Params. Each flag is
// tested separately: a condition that asks only for IsProvider sets that entry to 1 and leaves
// IsReseller as it was.
void CCustomerEditDlg::StartAsListed(std::string_view listCondition)
{
    for (const BoxField& box : kCheckBoxes)
        if (listsql::ConditionSetsFlag(listCondition, box.field))
            m_Params.SetInt(".", box.field, 1);
}

// m_record.Save also receives this as its second callback, so it must work on a dialog already in
// use and not only on a fresh one. The boxes are touched only after the record has been opened; on
// failure they keep their contents.
int CCustomerEditDlg::Load(int nKeyId)
{
    CDbRecordset rs(m_pConnection);
    if (!m_record.Open(this, m_pConnection, rs, nKeyId))
        return 0;
    SetDlgItemText(IDC_KEYID, std::to_string(nKeyId));
    ShowFields(*this, rs, kTextBoxes);
    for (const BoxField& box : kCheckBoxes)
        CheckDlgButton(box.id, rs.GetFieldLong(box.field) == 1 ? 1 : 0);
    return 1;
}

// The builder is a CSqlInsert or a CSqlUpdate; both offer SetString and SetLong, so one pair of
// loops serves both statements. m_Params is filled before the write is known to have succeeded, so
// its values count for the caller only after IDOK.
template <class Builder>
void CCustomerEditDlg::CollectFields(Builder& builder)
{
    for (const BoxField& box : kTextBoxes) {
        std::string value = GetDlgItemText(box.id);
        builder.SetString(box.field, value);
        m_Params.SetString(".", box.field, value);
    }
    for (const BoxField& box : kCheckBoxes) {
        int checked = IsDlgButtonChecked(box.id) ? 1 : 0;
        builder.SetLong(box.field, checked);
        m_Params.SetInt(".", box.field, checked);
    }
}

void CCustomerEditDlg::OnOK()
{
    // The name is the one box that must be filled. On refusal the dialog stays open with
    // everything typed so far.
    if (GetDlgItemText(IDC_NAME).empty()) {
        MessageBox("客户名称不能为空");
        return;
    }
    int key = EditedRecordKey(m_Params);
    // Insert closes the dialog itself when it succeeds. On the edit path, Save runs Update through
    // the first callback and can refill the boxes from the stored row through the second; the
    // dialog closes only if Save reports success.
    if (key == 0)
        Insert();
    else if (m_record.Save(
                 this, m_pConnection, [this] { return Update(); }, [this, key] { Load(key); }))
        EndDialog(IDOK);
}

// All values except the key are put into the statement beforehand; the key is known only inside
// the callback of InsertNumbered, so the statement is built there.
void CCustomerEditDlg::Insert()
{
    CSqlInsert insert;
    insert.SetTable("CustomerData");
    CollectFields(insert);
    // The category values come from the caller, not from boxes, and Update never writes them:
    // editing a customer does not move it to another category.
    insert.SetLong("CustomerClass", m_nClassId);
    insert.SetString("ClassPath", m_strClassPath);
    insert.SetString("Category", m_strCategory);
    // One reading of the clock serves both columns, so a new row starts with equal LastTime and
    // RegTime.
    std::string now = timetext::Now();
    insert.SetString("LastTime", now);
    insert.SetString("RegTime", now);
    // The lists add the new row from the document, times too.
    m_Params.SetString(".", "LastTime", now);
    m_Params.SetString(".", "RegTime", now);
    // The key is taken and the record inserted in one transaction: a failed key query
    // numbers nothing (0 or a clash), and another desk cannot take the same key meanwhile.
    std::string sql;
    const char* built = nullptr;
    // Set inside the callback and read after it, so that a removed category gets its own message.
    bool classGone = false;
    int newKey = InsertNumbered(m_pConnection, "CustomerData", [&](int key) {
        // Filed under a category another desk may have removed meanwhile (0: none).
        int found = m_nClassId ? HoldParentRow(m_pConnection, "CustomerClass", m_nClassId) : 1;
        // A result of 1 goes on, and 0 means the category is gone. Any other value also stops the
        // insert, but leaves classGone false, so the message comes from the errors examined below.
        classGone = found == 0;
        if (found != 1)
            return false;
        insert.SetLong("KeyId", key);
        built = insert.Build(m_pConnection);
        // A std::string must not be made from a null pointer, so a failed Build leaves an empty
        // text. The copy is kept for the failure message.
        sql = built ? built : "";
        return built && m_pConnection->Execute(sql) == 1;
    });
    if (newKey == 0) {
        // The first cause that applies wins: the missing category, then an error from building the
        // statement, then the connection's own text.
        std::string error = classGone                  ? std::string(kParentGone)
            : !insert.m_strError.empty()               ? insert.m_strError
            : m_pConnection                            ? m_pConnection->m_strError
                                                       : std::string();
        MessageBox(m_record.Failure(error, sql));
        return;
    }
    // The key enters m_Params only after success. After a failed insert it is still absent, so the
    // next OK takes the insert path again.
    m_Params.SetInt(".", "KeyId", newKey);
    EndDialog(IDOK);
}

// Runs inside m_record.Save and hands its result back there. LastTime is renewed with each update
// while RegTime stays; the customer list sorts by LastTime descending, so an edited customer moves
// to the front when the list is next loaded.
int CCustomerEditDlg::Update()
{
    CSqlUpdate update;
    CollectFields(update);
    std::string now = timetext::Now();
    update.SetString("LastTime", now);
    m_Params.SetString(".", "LastTime", now);
    return m_record.Update(this, m_pConnection, update);
}

// The low word names the control and the high word its notification. Whatever is not handled here,
// OK and Cancel included, must reach the base class.
BOOL CCustomerEditDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    if (code == EN_KILLFOCUS && id == IDC_PHONE) {
        OnKillFocusPhone();
        return TRUE;
    }
    if (code == EN_KILLFOCUS && id == IDC_MOBILE) {
        OnKillFocusMobile();
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDC_LOOKUP) {
        OnLocationLookup();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CCustomerEditDlg::OnKillFocusPhone()
{
    WarnDuplicate("Phone", "\r\n电话:", IDC_PHONE);
}

void CCustomerEditDlg::OnKillFocusMobile()
{
    WarnDuplicate("Mobile", "\r\n手机:", IDC_MOBILE);
}

// This only warns: the number stays in its box and OK is not blocked. The field name goes into the
// statement as it stands, so it must be a column name fixed in the code, as in the two callers.
void CCustomerEditDlg::WarnDuplicate(const char* field, const char* label, UINT nBoxId)
{
    // A stored record would find its own row and warn about itself.
    if (EditedRecordKey(m_Params) != 0)
        return;
    std::string number = GetDlgItemText(nBoxId);
    // Apostrophes are dropped from the search text only: 1'23 in the box is searched and reported
    // as 123, while the box keeps 1'23.
    number.erase(std::remove(number.begin(), number.end(), '\''), number.end());
    // An empty text would match customers stored without a number.
    if (number.empty())
        return;
    std::string sql = std::string("select * from CustomerData where ") + field + " =" + QuoteSqlText(number) + " ";
    CDbRecordset rs(m_pConnection);
    if (!rs.Open(sql)) {
        MessageBox(DbErrorMessage(rs.m_strError, sql));
        return;
    }
    if (rs.IsEOF())
        return;
    // If several customers share the number, only the first row is named. A null name becomes an
    // empty text, since it cannot be joined to a std::string.
    const char* name = rs.GetFieldString("CustomerName");
    MessageBox(std::string("此客户资料已经存在:\r\n") + (name ? name : "") + label + number);
}

void CCustomerEditDlg::OnLocationLookup()
{
    std::string mobile = GetDlgItemText(IDC_MOBILE);
    // Too short a number ends the command without a message: 6 characters return here, 7 go on to
    // the query.
    if (mobile.size() < 7)
        return;
    CWaitCursor wait;
    CMobileLocation lookup;
    const char* answer = lookup.Query(mobile.c_str());
    if (!answer || !*answer) {
        MessageBox(lookup.m_strError.empty() ? std::string("查询失败") : "查询失败\r\n" + lookup.m_strError);
        return;
    }
    // The answer replaces whatever the two boxes held, but nothing is stored until OK. A failed
    // query returns earlier and leaves them unchanged.
    SetDlgItemText(IDC_PROVINCE, lookup.m_strProvince);
    SetDlgItemText(IDC_CITY, lookup.m_strCity);
}
