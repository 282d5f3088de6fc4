#include "records/OrderEditDlg.h"

#include "platform/text/Numbers.h"
#include "platform/win/ComboBox.h"
#include "platform/win/Edit.h"
#include "platform/win/SysMetrics.h"
#include "records/LineTotal.h"
#include "shared/views/BoxReaders.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbFunctions.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/RecordInsert.h"
#include "shared/db/SqlText.h"
#include "shared/db/SqlUpdate.h"
#include "shared/db/TimeText.h"

#include <algorithm>
#include <span>

namespace {

constexpr int kFixed = 3;
constexpr int kStretch = 0;
constexpr UINT kLabelId = 60;
constexpr const char* kTable = "OrderData";
constexpr const char* kMissingRecord = "指定的数据不存在!";

// The text boxes and their fields; the lists and the numbers are handled apart.
const BoxField kTextBoxes[] = {
    { COrderEditDlg::IDC_CUSTOMERNAME, "CustomerName", "客户名称" },
    { COrderEditDlg::IDC_HANDLER, "Handler", "经理" },
    { COrderEditDlg::IDC_SERIALCODE, "SerialCode", "序列号" },
    { COrderEditDlg::IDC_TIME, "FDTime", "付款时间" },
    { COrderEditDlg::IDC_COMMENT, "Comment", "备注" },
};
const LineBoxes kLine { COrderEditDlg::IDC_PRICE, COrderEditDlg::IDC_QUANTITY, COrderEditDlg::IDC_CARRIAGE,
    COrderEditDlg::IDC_TOTAL };
const BoxField kNumberBoxes[] = {
    { COrderEditDlg::IDC_PRICE, "Price", "价格" },
    { COrderEditDlg::IDC_CARRIAGE, "Carriage", "运费" },
    { COrderEditDlg::IDC_TOTAL, "FDTotal", "合计" },
};
const BoxField kLists[] = {
    { COrderEditDlg::IDC_PRODUCT, "ProductName", "产品名称" },
    { COrderEditDlg::IDC_BANK, "Bank", "付款方式" },
};

std::string Text(const char* value)
{
    return value ? value : "";
}

// Every column the form shows, and the customer the order belongs to.
std::vector<std::string> OrderColumns()
{
    std::vector<std::string> columns { "CustomerId", "Quantity" };
    for (const auto& names : { FieldNames(kTextBoxes), FieldNames(kNumberBoxes), FieldNames(kLists) })
        columns.insert(columns.end(), names.begin(), names.end());
    return columns;
}

} // namespace

COrderEditDlg::COrderEditDlg(CWnd* pParent)
    : CCustomizeFieldPanel(pParent)
    , m_record(kTable, OrderColumns())
{
    for (const auto& boxes : { std::span<const BoxField>(kTextBoxes), std::span<const BoxField>(kNumberBoxes),
             std::span<const BoxField>(kLists) })
        m_record.NameFields(boxes);
    m_record.NameField("Quantity", "数量");
}

COrderEditDlg::~COrderEditDlg() = default;

void COrderEditDlg::BuildForm()
{
    SetWindowText("订单");
    CLayout& l = m_Layout;
    auto row = [&l] { return l.AddRow(24, kFixed); };
    auto label = [&l](CLayoutRow* r, const char* text) { l.AddLabel(r, text, kLabelId, 60, kFixed); };
    auto gap = [&l](CLayoutRow* r, int width) { l.AddLabel(r, "", 0, width, kFixed); };
    // Each name added on its own: a name holding ";" stays one choice.
    auto list = [this, &l](CLayoutRow* r, UINT id, const char* sql) {
        CComboBox* combo = l.AddCombo(r, nullptr, id, 100, kStretch);
        std::vector<std::string> names;
        if (combo && QueryFirstColumn(m_pConnection, sql, names) >= 0)
            for (const std::string& name : names)
                combo->AddString(name);
    };

    CLayoutRow* r = row();
    label(r, "编号");
    l.AddEdit(r, IDC_KEYID, 100, kStretch);
    gap(r, 20);
    label(r, "经理");
    l.AddEdit(r, IDC_HANDLER, 100, kStretch);

    r = row();
    label(r, "客户名称");
    l.AddEdit(r, IDC_CUSTOMERNAME, 100, kStretch);
    gap(r, 1);

    r = row();
    label(r, "产品名称");
    list(r, IDC_PRODUCT, "select Name from ProductData order by Name");

    r = row();
    label(r, "序列号");
    l.AddEdit(r, IDC_SERIALCODE, 100, kStretch);
    gap(r, 1);

    r = row();
    label(r, "价格");
    l.AddEdit(r, IDC_PRICE, 100, kStretch);
    gap(r, 20);
    label(r, "数量");
    l.AddEdit(r, IDC_QUANTITY, 100, kStretch);

    r = row();
    label(r, "运费");
    l.AddEdit(r, IDC_CARRIAGE, 100, kStretch);
    gap(r, 20);
    l.AddButton(r, "合计", IDC_COMPUTE, 60, kFixed);
    l.AddEdit(r, IDC_TOTAL, 100, kStretch);

    r = row();
    label(r, "付款方式");
    list(r, IDC_BANK, "select Name from PayMode order by Name");
    gap(r, 20);
    label(r, "付款时间");
    l.AddEdit(r, IDC_TIME, 100, kStretch);

    LoadFields(kTable);

    r = row();
    label(r, "备注");
    r = l.AddRow(80, kStretch);
    auto* comment = new CEdit;
    comment->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE
            | ES_AUTOVSCROLL | ES_WANTRETURN,
        CRect(0, 0, 0, 0), this, IDC_COMMENT);
    r->AddOwnedItem(comment, 100, kStretch);
    gap(r, 10);

    l.AddRow(20, kFixed);
    r = row();
    gap(r, 100);
    l.AddButton(r, "确定", IDOK, 80, kFixed);
    gap(r, 100);
    l.AddButton(r, "取消", IDCANCEL, 80, kFixed);
    gap(r, 100);

    // Many user-defined fields would push OK off the screen: the form then scrolls.
    CSize min;
    m_Layout.GetMinSize(&min);
    int width = min.cx + 40;
    int height = min.cy + 40;
    RECT work {};
    if (SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0) && work.bottom > work.top) {
        width = std::min<int>(width, work.right - work.left);
        height = std::min<int>(height, work.bottom - work.top);
    }
    SetSize(width, height);
    CenterWindow();
    ShowWindow(SW_SHOW);
    // The frame the window system adds can leave the client short of the form: it grows,
    // as far as the work area.
    const CSize need = FormSize();
    EnsureClientSize(need.cx, need.cy);
    CRect rc;
    GetClientRect(&rc);
    LayOutForm(rc.Width(), rc.Height());
}

BOOL COrderEditDlg::OnInitDialog()
{
    CCustomizeFieldPanel::OnInitDialog();
    m_Layout.m_pOwner = this;
    BuildForm();
    SetDlgItemText(IDC_CARRIAGE, "0");
    SetDlgItemText(IDC_QUANTITY, "1");
    SetDlgItemText(IDC_TIME, timetext::Now());
    if (CWnd* key = GetDlgItem(IDC_KEYID))
        key->EnableWindow(FALSE);
    // Another desk's change to a user-defined field counts as much as one to a box.
    m_record.AddColumns(CustomFieldColumns());

    int key = EditedRecordKey(m_Params);
    if (key == 0) {
        LoadCustomer();
        return TRUE;
    }
    // An order that cannot be read is not shown with the defaults: OK would overwrite the
    // stored order with them.
    if (LoadOrder(key) != 1)
        EndDialog(IDCANCEL);
    return TRUE;
}

void COrderEditDlg::SelectStored(CComboBox* pCombo, const std::string& value)
{
    if (!pCombo)
        return;
    if (value.empty()) {
        pCombo->SetCurSel(-1);
        return;
    }
    // A stored name that is not listed byte for byte is added, so OK writes back what was
    // stored (the list's own search ignores letter case: "ab" would be saved as "AB").
    int index = -1;
    for (int i = 0; i < pCombo->GetCount() && index < 0; ++i)
        if (pCombo->GetLBText(i) == value)
            index = i;
    if (index < 0)
        index = pCombo->AddString(value);
    pCombo->SetCurSel(index);
}

int COrderEditDlg::LoadOrder(int nKeyId)
{
    CDbRecordset rs(m_pConnection);
    if (!m_record.Open(this, m_pConnection, rs, nKeyId))
        return 0;
    SetDlgItemText(IDC_KEYID, std::to_string(nKeyId));
    const BoxField quantity[] = { { IDC_QUANTITY, "Quantity" } };
    ShowFields(*this, rs, kTextBoxes);
    ShowFields(*this, rs, kNumberBoxes);
    ShowFields(*this, rs, quantity);
    for (const BoxField& box : kLists)
        SelectStored(dynamic_cast<CComboBox*>(GetDlgItem(box.id)), Text(rs.GetFieldString(box.field)));
    m_nCustomerId = rs.GetFieldLong("CustomerId");
    rs.Close();
    LoadValues(kTable);
    return 1;
}

void COrderEditDlg::LoadCustomer()
{
    CDbRecordset rs;
    const BoxField boxes[] = { { IDC_CUSTOMERNAME, "CustomerName" }, { IDC_HANDLER, "Handler" } };
    if (OpenRowByKey(this, m_pConnection, rs, "CustomerData", m_nCustomerId) == 1)
        ShowFields(*this, rs, boxes);
}

void COrderEditDlg::ComputeTotal() { ComputeLineTotal(*this, kLine); }

BOOL COrderEditDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_COMPUTE && HIWORD(wParam) == BN_CLICKED) {
        ComputeTotal();
        return TRUE;
    }
    return CCustomizeFieldPanel::OnCommand(wParam, lParam);
}

std::string COrderEditDlg::Value(UINT id, const char* field)
{
    std::string value;
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(id)))
        value = combo->GetCurSel() < 0 ? std::string() : combo->GetLBText(combo->GetCurSel());
    else
        value = GetDlgItemText(id);
    m_Params.SetString(".", field, value);
    return value;
}

double COrderEditDlg::Number(UINT id, const char* field)
{
    double value = 0; // read by CheckBoxes before
    text::ReadMoney(GetDlgItemText(id), value);
    // The bag shows what the database holds, so the list row matches the record.
    m_Params.SetString(".", field, text::FormatShortest(value));
    return value;
}

int COrderEditDlg::Quantity()
{
    int value = 0; // read by CheckBoxes before
    text::ReadWholeNumber(GetDlgItemText(IDC_QUANTITY), value);
    m_Params.SetInt(".", "Quantity", value);
    return value;
}

void COrderEditDlg::OnOK()
{
    int key = EditedRecordKey(m_Params);
    if (key < 0 || !m_pConnection) {
        MessageBox(kMissingRecord);
        return;
    }
    // Boxes and required user-defined fields are checked before anything is written.
    LineNumbers numbers;
    std::string time;
    if (!ReadLineNumbers(*this, kLine, numbers) || !ReadTimeBox(*this, IDC_TIME, "付款时间", time)
        || !ValidateValues(kTable))
        return;
    // The order and its user-defined fields are kept together or not at all.
    auto writeNew = [this] { return InsertOrder() == 1 && SaveValues(kTable) == 1 ? 1 : 0; };
    auto writeLoaded = [this] { return UpdateOrder() == 1 && SaveValues(kTable) == 1 ? 1 : 0; };
    int saved = key == 0 ? SaveInTransaction(this, m_pConnection, writeNew)
                         : m_record.Save(this, m_pConnection, writeLoaded, [this, key] { LoadOrder(key); });
    if (!saved) {
        // Rolled back: a new order is inserted afresh by the next OK.
        if (key == 0) {
            m_Params.SetString(".", "KeyId", "");
            SetDlgItemText(IDC_KEYID, "");
        }
        return;
    }
    StampCustomer();
    EndDialog(IDOK);
}

template <class Builder> void COrderEditDlg::CollectFields(Builder& builder)
{
    for (const BoxField& box : kLists)
        builder.SetString(box.field, Value(box.id, box.field));
    for (const BoxField& box : kTextBoxes)
        builder.SetString(box.field, Value(box.id, box.field));
    for (const BoxField& box : kNumberBoxes)
        builder.SetDouble(box.field, Number(box.id, box.field));
    builder.SetLong("Quantity", Quantity());
}

int COrderEditDlg::InsertOrder()
{
    CDbRecordset rs(m_pConnection);
    std::string newKey = InsertChildRecord(m_pConnection, rs, kTable, "CustomerData", m_nCustomerId, [this](RecordsetFields& fields) {
        fields.SetLong("CustomerId", m_nCustomerId);
        CollectFields(fields);
    });
    // No key back is a failure, never a guess.
    if (newKey.empty()) {
        MessageBox(rs.m_strError.empty() ? std::string(kMissingRecord) : m_record.Failure(rs.m_strError, std::string("insert into ") + kTable));
        return 0;
    }
    m_Params.SetString(".", "KeyId", newKey);
    SetDlgItemText(IDC_KEYID, newKey);
    return 1;
}

int COrderEditDlg::UpdateOrder()
{
    CSqlUpdate update;
    CollectFields(update);
    return m_record.Update(this, m_pConnection, update);
}

void COrderEditDlg::StampCustomer()
{
    // An order without a payment time has nothing to stamp; blanking the customer's last
    // time would drop him to the bottom of the lists ordered by it.
    const std::string time = GetDlgItemText(IDC_TIME);
    if (time.empty())
        return;
    std::string sql = "update CustomerData set LastTime=" + QuoteSqlText(time)
        + " where keyid=" + std::to_string(m_nCustomerId);
    // The order is saved; a customer that cannot be stamped does not undo it.
    if (!m_pConnection->Execute(sql))
        MessageBox(DbErrorMessage(m_pConnection->m_strError, sql));
}
