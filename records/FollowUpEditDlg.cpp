/*
 * Edits one follow-up of a customer, either a communication record or a track plan, in a dialog
 * shared by both. A Form supplies what differs: dialog id, caption, table, and the time and text
 * columns. Boxes() links the edit boxes to the columns, and both loading and saving go through it.
 * The key in m_Params decides the path: 0 prefills from the customer and ends in Insert, another
 * key loads the record and ends in Update. The caller sets the connection and, for a new record,
 * the customer before the dialog opens, and reads the saved values from m_Params after OK.
 */
#include "records/FollowUpEditDlg.h"

#include "platform/win/DialogTemplate.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/ParentRow.h"
#include "shared/db/RecordInsert.h"
#include "shared/db/SqlUpdate.h"
#include "shared/db/TimeText.h"
#include "shared/views/BoxReaders.h"

#include <set>

namespace {

enum : UINT {
    IDC_HANDLER = 1001,
    IDC_CUSTOMERNAME = 1002,
    IDC_KEYID = 1005,
    IDC_TEXT = 1007,
    IDC_CONTACT = 1010,
    IDC_TIME = 1020,
    IDC_TITLE = 1024,
};

// The same boxes feed different columns: IDC_TIME goes to FDTime here and to PlanTime in the plan
// form, IDC_TEXT to FDText or Comment.
const CFollowUpEditDlg::Form kTraceForm { CTraceEditDlg::IDD, "沟通记录", "TraceData", "时间", "FDTime", "FDText" };
const CFollowUpEditDlg::Form kPlanForm { CTrackPlanEditDlg::IDD, "沟通计划", "TrackPlan", "计划时间", "PlanTime", "Comment" };

} // namespace

void CFollowUpEditDlg::RegisterTemplate(const Form& form)
{
    const DWORD edit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD label = WS_VISIBLE;
    win::DialogTemplate t;
    t.style = DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = 242;
    t.cy = 249;
    t.caption = form.caption;
    t.fontFace = "宋体";
    t.fontPoints = 9;
    // The text box has ES_WANTRETURN, so Enter starts a new line there instead of pressing the
    // default button.
    t.items = {
        { "Static", IDC_STATIC, "编号", 7, 10, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "客户名称", 7, 27, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "联系人", 7, 45, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "经理人", 127, 45, 30, 8, label, 0 },
        { "Static", IDC_STATIC, "标题", 7, 65, 45, 8, label, 0 },
        { "Static", IDC_STATIC, form.timeLabel, 7, 80, 37, 8, label, 0 },
        { "Static", IDC_STATIC, "备注", 7, 98, 45, 8, label, 0 },
        { "Edit", IDC_KEYID, "", 55, 7, 158, 14, edit | ES_READONLY, 0 },
        { "Edit", IDC_CUSTOMERNAME, "", 55, 24, 180, 14, edit, 0 },
        { "Edit", IDC_CONTACT, "", 56, 42, 63, 14, edit, 0 },
        { "Edit", IDC_HANDLER, "", 159, 41, 76, 15, edit, 0 },
        { "Edit", IDC_TITLE, "", 55, 62, 180, 14, edit, 0 },
        { "Edit", IDC_TIME, "", 55, 78, 180, 14, edit, 0 },
        { "Edit", IDC_TEXT, "", 7, 111, 228, 113,
            WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 0 },
        { "Button", IDOK, "确定", 67, 228, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0 },
        { "Button", IDCANCEL, "取消", 153, 228, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0 },
    };
    CDialog::RegisterTemplate(nullptr, form.idd, t);
}

CFollowUpEditDlg::CFollowUpEditDlg(const Form& form)
    : CDialog(form.idd, nullptr)
    , m_form(form)
    , m_record(form.table, { "Contact", "Handler", "CustomerName", "Title", form.timeField, form.textField })
{
    // Keyed by dialog id because two forms pass through this constructor; a single flag would
    // register only the form that is opened first.
    static std::set<UINT> registered;
    if (registered.insert(form.idd).second)
        RegisterTemplate(form);
    m_record.NameFields(Boxes());
}

CFollowUpEditDlg::~CFollowUpEditDlg() = default;

// These are the same six columns that the constructor gives to m_record, so a new box needs an
// entry in both places.
std::vector<BoxField> CFollowUpEditDlg::Boxes() const
{
    return {
        { IDC_CONTACT, "Contact", "联系人" },
        { IDC_HANDLER, "Handler", "经理人" },
        { IDC_CUSTOMERNAME, "CustomerName", "客户名称" },
        { IDC_TITLE, "Title", "标题" },
        { IDC_TIME, m_form.timeField, m_form.timeLabel },
        { IDC_TEXT, m_form.textField, "备注" },
    };
}

// Writes each box to the builder and to m_Params, so the caller's copy holds the same text that is
// sent to the database. Builder is a CSqlUpdate in Update and a RecordsetFields in Insert.
template <class Builder> void CFollowUpEditDlg::CollectFields(Builder& builder)
{
    for (const BoxField& box : Boxes()) {
        std::string value = GetDlgItemText(box.id);
        builder.SetString(box.field, value);
        m_Params.SetString(".", box.field, value);
    }
}

BOOL CFollowUpEditDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Set before loading: a new record keeps the current time as its default, while Load replaces
    // it with the stored one.
    SetDlgItemText(IDC_TIME, timetext::Now());
    int key = EditedRecordKey(m_Params);
    if (key == 0) {
        LoadCustomer();
        return TRUE;
    }
    // A record that cannot be read is not offered with empty boxes: OK would overwrite the
    // stored record with blanks.
    if (!Load(key))
        EndDialog(IDCANCEL);
    return TRUE;
}

// Returns 0 when the record cannot be opened. OnInitDialog uses it for the first display, and OnOK
// passes it to Save as the way to show the stored record again.
int CFollowUpEditDlg::Load(int nKeyId)
{
    CDbRecordset rs(m_pConnection);
    if (!m_record.Open(this, m_pConnection, rs, nKeyId))
        return 0;
    // The key box is not part of Boxes(), so it is filled by hand here and is not written back as
    // a field.
    SetDlgItemText(IDC_KEYID, std::to_string(nKeyId));
    ShowFields(*this, rs, Boxes());
    return 1;
}

void CFollowUpEditDlg::LoadCustomer()
{
    CDbRecordset rs;
    const BoxField boxes[]
        = { { IDC_CUSTOMERNAME, "CustomerName" }, { IDC_HANDLER, "Handler" }, { IDC_CONTACT, "Contact" } };
    // The customer's name, handler and contact are only suggestions the user can change. If the
    // row cannot be read, the boxes stay empty and the dialog remains open.
    if (OpenRowByKey(this, m_pConnection, rs, "CustomerData", m_nCustomerId) == 1)
        ShowFields(*this, rs, boxes);
}

void CFollowUpEditDlg::OnOK()
{
    std::string time;
    // An unusable time leaves the dialog open with the typed text, before anything is written.
    if (!ReadTimeBox(*this, IDC_TIME, m_form.timeLabel, time))
        return;
    int key = EditedRecordKey(m_Params);
    // Insert closes the dialog itself on success; for an existing record it is closed here, and
    // only if Save returns true.
    if (key == 0)
        Insert();
    else if (m_record.Save(
                 this, m_pConnection, [this] { return Update(); }, [this, key] { Load(key); }))
        EndDialog(IDOK);
}

void CFollowUpEditDlg::Insert()
{
    CDbRecordset rs(m_pConnection);
    // The callback fills the new row: the customer key ties it to its owner, and CollectFields
    // adds the boxes. An empty key means that nothing was inserted.
    std::string newKey = InsertChildRecord(m_pConnection, rs, m_form.table, "CustomerData", m_nCustomerId, [this](RecordsetFields& fields) {
        fields.SetLong("CustomerId", m_nCustomerId);
        CollectFields(fields);
    });
    if (newKey.empty()) {
        MessageBox(rs.m_strError == kParentGone ? rs.m_strError
                                                 : m_record.Failure(rs.m_strError, std::string("insert into ") + m_form.table));
        return;
    }
    // Stored only after success. After a failed insert m_Params still has no new key, so pressing
    // OK again inserts instead of updating.
    m_Params.SetString(".", "KeyId", newKey);
    EndDialog(IDOK);
}

// Sends the six box columns. CustomerId is not among them, so an edited record stays with its
// customer even if the name box is changed.
int CFollowUpEditDlg::Update()
{
    CSqlUpdate update;
    CollectFields(update);
    return m_record.Update(this, m_pConnection, update);
}

CTraceEditDlg::CTraceEditDlg()
    : CFollowUpEditDlg(kTraceForm)
{
}

CTrackPlanEditDlg::CTrackPlanEditDlg()
    : CFollowUpEditDlg(kPlanForm)
{
}
