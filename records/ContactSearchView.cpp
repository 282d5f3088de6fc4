/*
 * Lists contacts across customers and narrows them by criteria. Search runs the dialog,
 * SearchConditions turns its m_Params into SQL conditions, and Reload queries page 0 with them.
 * ShowCustomer goes from the selected contact to its customer through a fresh query. The commands
 * not handled here fall through to CContactListView, which calls back into CustomerOfRow when it
 * sends a short message.
 */
#include "records/ContactSearchView.h"

#include "records/ContactSearchDlg.h"
#include "records/CustomerDetailDlg.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/SqlText.h"
#include "shared/views/ListSql.h"

CContactSearchView::CContactSearchView()
{
    m_desc.columns = {
        { "KeyId", "编号" },
        { "Name", "联系人" },
        { "CustomerId", "客户编号" },
        { "CustomerName", "客户名称" },
        { "Mobile", "手机" },
        { "ICQ", "QQ" },
        { "Email", "电子邮件" },
        { "NetCodeClass", "在线联系方式" },
        { "NetCode", "在线联系帐号" },
    };
    m_desc.widthKey = "CContactSearchView";
    m_desc.buttons = {
        { "查找", ID_LIST_FIND, 60 },
        { "编辑", ID_LIST_EDIT, 60 },
        { "删除", ID_LIST_DELETE, 60 },
        { "客户资料", ID_SHOW_CUSTOMER, 80 },
        { "QQ联系", ID_QQ_CHAT, 80 },
        { "在线沟通", ID_ONLINE_CHAT, 80 },
        { "发送短信", ID_SEND_SMS, 80 },
        { "发送邮件", ID_SEND_MAIL, 80 },
    };
}

CContactSearchView::~CContactSearchView() = default;

BOOL CContactSearchView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == 0 || lParam == 0) {
        switch (LOWORD(wParam)) {
        case ID_LIST_FIND:
            Search();
            return TRUE;
        case ID_SHOW_CUSTOMER:
            ShowCustomer();
            return TRUE;
        default:
            break;
        }
    }
    return CContactListView::OnCommand(wParam, lParam);
}

// Relies on the CustomerId column of the loaded query; a null cell is parsed as empty text.
int CContactSearchView::CustomerOfRow(int nRow)
{
    const char* text = m_query.GetCellText(nRow, "CustomerId");
    return listsql::ParseRowKey(text ? text : "");
}

// Depends on the criteria alone, so it needs no window or database. An empty field adds no
// condition, and with nothing typed the result is an empty list.
std::vector<std::string> CContactSearchView::SearchConditions(CIniDocument& criteria)
{
    auto value = [&criteria](const char* key) {
        const char* text = criteria.GetString(".", key);
        return std::string(text ? text : "");
    };
    // "%" and "_" typed by the user stay wildcards, as they always were.
    auto contains = [](const char* field, const std::string& text) {
        return std::string(field) + " like " + QuoteSqlText("%" + text + "%");
    };
    std::vector<std::string> conditions;
    if (std::string v = value("Name"); !v.empty())
        conditions.push_back(contains("Name", v));
    if (std::string v = value("CustomerName"); !v.empty())
        conditions.push_back(contains("CustomerName", v));
    // One typed number is looked up in two columns: "138" gives Mobile like '%138%' or Phone like
    // '%138%'. The brackets keep the "or" together, since "and" binds tighter once other
    // conditions are joined on.
    if (std::string v = value("Phone"); !v.empty())
        conditions.push_back("(" + contains("Mobile", v) + " or " + contains("Phone", v) + ")");
    if (std::string v = value("Email"); !v.empty())
        conditions.push_back(contains("Email", v));
    if (std::string v = value("ICQ"); !v.empty())
        conditions.push_back(contains("ICQ", v));
    // The kind is compared whole, while the typed texts match anywhere in their field.
    if (std::string v = value("NetCodeClass"); !v.empty())
        conditions.push_back("NetCodeClass=" + QuoteSqlText(v));
    if (std::string v = value("NetCode"); !v.empty())
        conditions.push_back(contains("NetCode", v));
    return conditions;
}

void CContactSearchView::Search()
{
    CContactSearchDlg dlg;
    if (dlg.DoModal() != IDOK)
        return;
    // Replaces the earlier conditions instead of adding to them, so a search never narrows the
    // previous one. Cancel has returned above and leaves the list as it was.
    m_query.m_arrConditions = SearchConditions(dlg.m_Params);
    Reload();
}

void CContactSearchView::ShowCustomer()
{
    const int key = SelectedRowKey("请选择要查看的联系人!");
    if (key < 1)
        return;
    // A contact whose customer was removed has nothing to show either.
    std::string sql = "select CustomerId from ContactData where keyid=" + std::to_string(key)
        + " and CustomerId in (select KeyId from CustomerData)";
    CDbRecordset rs(m_pConnection);
    if (!rs.Open(sql)) {
        MessageBox(DbErrorMessage(rs.m_strError, sql));
        return;
    }
    // No row means the contact itself is gone or its CustomerId has no customer; both get the same
    // message.
    if (rs.IsEOF()) {
        MessageBox("资料不存在");
        return;
    }
    // The number is copied out before Close, and the record set is closed before the modal dialog
    // starts using the same connection.
    int customerId = rs.GetFieldLong("CustomerId");
    rs.Close();
    CCustomerDetailDlg dlg;
    dlg.m_nCustomerId = customerId;
    dlg.m_pConnection = m_pConnection;
    dlg.DoModal();
}
