/*
 * Shows one PurchaseData row in a modal dialog and writes it back as an insert or an update. The
 * key in m_Params decides the path: 0 means a new purchase with the customer's name filled in, a
 * positive key loads the stored row. OK first checks the boxes, then both paths gather the values
 * through the same template method, which fills the statement and m_Params together. The table of
 * boxes drives loading, saving and the column list, with the quantity handled beside it.
 */
#include "records/PurchaseEditDlg.h"

#include "platform/text/Numbers.h"
#include "platform/win/DialogTemplate.h"
#include "records/LineTotal.h"
#include "shared/views/BoxReaders.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/RecordInsert.h"
#include "shared/db/SqlUpdate.h"
#include "shared/db/TimeText.h"

namespace {

constexpr const char* kMissingRecord = "指定的数据不存在!";

// Ties an edit control to its column. The number flag picks the conversion on saving, and the
// caption may be left out, as the small local tables in the load methods do.
struct Box
{
    UINT id;
    const char* field;
    bool number; // a floating number column
    const char* caption = nullptr;
};

// A column added here is loaded, saved and listed without further code. Quantity is missing
// because it is stored as a whole number, not as text or a floating number; PurchaseColumns,
// LoadPurchase and CollectFields each add it by hand and must stay in step.
const Box kBoxes[] = {
    { CPurchaseEditDlg::IDC_STOCKNAME, "StockName", false, "产品名称" },
    { CPurchaseEditDlg::IDC_CUSTOMERNAME, "CustomerName", false, "客户名称" },
    { CPurchaseEditDlg::IDC_SERIALCODE, "SerialCode", false, "序列号" },
    { CPurchaseEditDlg::IDC_PRICE, "Price", true, "价格" },
    { CPurchaseEditDlg::IDC_CARRIAGE, "Carriage", true, "运费" },
    { CPurchaseEditDlg::IDC_TOTAL, "FDTotal", true, "合计" },
    { CPurchaseEditDlg::IDC_TIME, "FDTime", false, "付款时间" },
    { CPurchaseEditDlg::IDC_COMMENT, "Comment", false, "备注" },
};
// The order is price, quantity, carriage, total. The compute button and the check in OnOK share
// it, so both work on the same boxes.
const LineBoxes kLine { CPurchaseEditDlg::IDC_PRICE, CPurchaseEditDlg::IDC_QUANTITY, CPurchaseEditDlg::IDC_CARRIAGE,
    CPurchaseEditDlg::IDC_TOTAL };

// The column names handed to m_record: those of the box table plus Quantity.
std::vector<std::string> PurchaseColumns()
{
    std::vector<std::string> columns = FieldNames(kBoxes);
    columns.emplace_back("Quantity");
    return columns;
}

} // namespace

void CPurchaseEditDlg::RegisterTemplate()
{
    const DWORD edit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD label = WS_VISIBLE;
    const DWORD button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    win::DialogTemplate t;
    t.style = DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = 242;
    t.cy = 249;
    t.caption = "采购资料";
    t.fontFace = "宋体";
    t.fontPoints = 9;
    // Positions and sizes are in dialog units, not pixels, so they scale with the font set above.
    t.items = {
        { "Static", IDC_STATIC, "编号", 7, 10, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "客户名称", 7, 27, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "产品名称", 7, 45, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "序列号", 7, 65, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "价格", 7, 83, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "数量", 112, 83, 24, 8, label, 0 },
        { "Static", IDC_STATIC, "运费", 7, 100, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "合计", 112, 100, 24, 8, label, 0 },
        { "Static", IDC_STATIC, "付款时间", 7, 119, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "备注", 7, 138, 45, 8, label, 0 },
        { "Edit", IDC_KEYID, "", 55, 7, 158, 14, edit | ES_READONLY, 0 },
        { "Edit", IDC_CUSTOMERNAME, "", 55, 24, 158, 14, edit, 0 },
        { "Edit", IDC_STOCKNAME, "", 56, 42, 128, 14, edit, 0 },
        { "Button", IDC_PICK, "...", 187, 42, 26, 14, button, 0 },
        { "Edit", IDC_SERIALCODE, "", 55, 62, 158, 14, edit, 0 },
        { "Edit", IDC_PRICE, "", 55, 80, 51, 14, edit, 0 },
        { "Edit", IDC_QUANTITY, "", 138, 80, 51, 14, edit, 0 },
        { "Edit", IDC_CARRIAGE, "", 55, 97, 51, 14, edit, 0 },
        { "Edit", IDC_TOTAL, "", 138, 97, 52, 14, edit, 0 },
        { "Button", IDC_COMPUTE, "算", 195, 96, 18, 14, button, 0 },
        { "Edit", IDC_TIME, "", 55, 116, 158, 14, edit, 0 },
        { "Edit", IDC_COMMENT, "", 7, 150, 228, 74,
            WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
            0 },
        { "Button", IDOK, "确定", 67, 228, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0 },
        { "Button", IDCANCEL, "取消", 153, 228, 50, 14, button, 0 },
    };
    CDialog::RegisterTemplate(nullptr, IDD, t);
}

CPurchaseEditDlg::CPurchaseEditDlg(CWnd* pParent)
    : CDialog(IDD, pParent)
    , m_record("PurchaseData", PurchaseColumns())
{
    m_record.NameFields(kBoxes);
    // A static local is initialised once, so the template is registered by the first dialog
    // constructed, before DoModal needs it, and not again by later ones.
    static const bool registered = (RegisterTemplate(), true);
    (void)registered;
}

CPurchaseEditDlg::~CPurchaseEditDlg() = default;

void CPurchaseEditDlg::DoDataExchange(CDataExchange*)
{
}

BOOL CPurchaseEditDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The defaults go in first; when a stored purchase is loaded afterwards, its own time and
    // carriage replace them.
    SetDlgItemText(IDC_TIME, timetext::Now());
    SetDlgItemText(IDC_CARRIAGE, "0");
    int key = EditedRecordKey(m_Params);
    if (key == 0) {
        LoadCustomer();
        return TRUE;
    }
    // A purchase that cannot be read is not shown with the defaults: OK would overwrite
    // the stored record with them.
    if (LoadPurchase(key) != 1)
        EndDialog(IDCANCEL);
    return TRUE;
}

int CPurchaseEditDlg::LoadPurchase(int nKeyId)
{
    CDbRecordset rs(m_pConnection);
    if (!m_record.Open(this, m_pConnection, rs, nKeyId))
        return 0;
    SetDlgItemText(IDC_KEYID, std::to_string(nKeyId));
    // Quantity has no row in kBoxes, so it needs this one-row table to be shown.
    const Box quantity[] = { { IDC_QUANTITY, "Quantity", false } };
    ShowFields(*this, rs, kBoxes);
    ShowFields(*this, rs, quantity);
    return 1;
}

// Fills in the customer's name for a new purchase. When the row cannot be opened the box stays
// empty and the dialog remains usable, since the name can be typed.
void CPurchaseEditDlg::LoadCustomer()
{
    CDbRecordset rs;
    const Box boxes[] = { { IDC_CUSTOMERNAME, "CustomerName", false } };
    if (OpenRowByKey(this, m_pConnection, rs, "CustomerData", m_nCustomerId) == 1)
        ShowFields(*this, rs, boxes);
}

void CPurchaseEditDlg::ComputeTotal() { ComputeLineTotal(*this, kLine); }

BOOL CPurchaseEditDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_COMPUTE && HIWORD(wParam) == BN_CLICKED) {
        ComputeTotal();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CPurchaseEditDlg::OnOK()
{
    int key = EditedRecordKey(m_Params);
    // A negative key is one that was given but is not usable, so it must not fall through to the
    // insert that key 0 leads to.
    if (key < 0 || !m_pConnection) {
        MessageBox(kMissingRecord);
        return;
    }
    LineNumbers numbers;
    std::string time;
    // This check has to come before either write: CollectFields ignores the results of its
    // conversions and would store 0 for a price it could not read. The time read here serves the
    // check only; the text of the box is what gets stored.
    if (!ReadLineNumbers(*this, kLine, numbers) || !ReadTimeBox(*this, IDC_TIME, "付款时间", time))
        return;
    // An insert closes the dialog itself once it has a key. An update goes through Save, which
    // receives the write and a reload as callbacks, and the dialog closes only when Save reports
    // success; otherwise the user stays in the dialog.
    if (key == 0)
        InsertPurchase();
    else if (m_record.Save(
                 this, m_pConnection, [this] { return UpdatePurchase(); },
                 [this, key] { LoadPurchase(key); }))
        EndDialog(IDOK);
}

// Instantiated with RecordsetFields for an insert and CSqlUpdate for an update, so a builder needs
// SetString, SetDouble and SetLong. It reads the boxes anew instead of taking the numbers OnOK
// parsed, and therefore relies on OnOK having accepted them.
template <class Builder> void CPurchaseEditDlg::CollectFields(Builder& builder)
{
    for (const Box& box : kBoxes) {
        std::string value = GetDlgItemText(box.id);
        if (box.number) {
            double number = 0; // read by OnOK before
            text::ReadMoney(value, number);
            // The caller gets the parsed number written out again, not the typed text, so m_Params
            // agrees with what the builder receives.
            m_Params.SetString(".", box.field, text::FormatShortest(number));
            builder.SetDouble(box.field, number);
        } else {
            m_Params.SetString(".", box.field, value);
            builder.SetString(box.field, value);
        }
    }
    int quantity = 0;
    text::ReadWholeNumber(GetDlgItemText(IDC_QUANTITY), quantity);
    m_Params.SetInt(".", "Quantity", quantity);
    builder.SetLong("Quantity", quantity);
}

void CPurchaseEditDlg::InsertPurchase()
{
    // The key of the row just stored, never the largest key read before: another desk's
    // purchase in between would be reported as this one.
    CDbRecordset rs(m_pConnection);
    // The callback sets the fields of the new row, with the customer's key beside the box values.
    // CustomerId is written here only; an update leaves the stored one alone.
    std::string newKey = InsertChildRecord(m_pConnection, rs, "PurchaseData", "CustomerData", m_nCustomerId, [this](RecordsetFields& fields) {
        fields.SetLong("CustomerId", m_nCustomerId);
        CollectFields(fields);
    });
    if (newKey.empty()) {
        // An empty key means nothing was reported as stored. Without an error text on the record
        // set the message is that the record does not exist; otherwise the database error is
        // shown. The dialog stays open with the input intact.
        MessageBox(rs.m_strError.empty() ? std::string(kMissingRecord) : m_record.Failure(rs.m_strError, "insert into PurchaseData"));
        return;
    }
    // The key must be in m_Params before the dialog ends, because the caller reads it after
    // DoModal returns.
    m_Params.SetString(".", "KeyId", newKey);
    EndDialog(IDOK);
}

// Runs as the write callback of Save, which gets the result of the update from here.
int CPurchaseEditDlg::UpdatePurchase()
{
    CSqlUpdate update;
    CollectFields(update);
    return m_record.Update(this, m_pConnection, update);
}
