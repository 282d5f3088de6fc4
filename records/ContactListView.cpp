/*
 * Turns the toolbar and popup commands of a contact grid into actions on the first selected row.
 * The constructor sets the parts of m_desc that both lists share; the derived constructors add
 * columns, width key and buttons. OnCommand reads the row's texts from m_query through
 * SelectedField and hands them to contactlinks or smstrace, while commands it doesn't know go on
 * to CRecordListView.
 */
#include "records/ContactListView.h"

#include "records/ContactEditDlg.h"
#include "records/ContactLinks.h"
#include "records/RecordMenus.h"
#include "records/SmsTrace.h"
#include "shared/views/ListSql.h"

CContactListView::CContactListView()
{
    RegisterRecordMenus();
    m_desc.table = "ContactData";
    m_desc.orderBy = " order by keyid desc";
    m_desc.toolbarHeight = 28;
    m_desc.spacerRow = true;
    m_desc.popupMenu = IDM_GRID_POPUP;
    m_desc.reloadAfterDelete = false;
}

CContactListView::~CContactListView() = default;

BOOL CContactListView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Menu choices have a zero high word and button clicks send code 0, so both get in; a
    // control's other notifications go to the base class.
    if (HIWORD(wParam) == 0 || lParam == 0) {
        std::string name;
        std::string value;
        switch (LOWORD(wParam)) {
        case ID_LIST_EDIT:
            EditContact();
            return TRUE;
        case ID_SEND_SMS:
            SendSms();
            return TRUE;
        case ID_LIST_TOTAL: {
            const char* sql = m_query.BuildSQL();
            TotalOf(listsql::TotalStatement(sql ? sql : ""));
            return TRUE;
        }
        case ID_QQ_CHAT:
            // Without a selection the && ends quietly, and the command still counts as handled.
            if (SelectedField("ICQ", value) && SelectedField("Name", name))
                contactlinks::OpenQQChat(this, value, name);
            return TRUE;
        case ID_SEND_MAIL:
            if (SelectedField("Email", value) && SelectedField("Name", name))
                contactlinks::OpenMail(value, name);
            return TRUE;
        case ID_ONLINE_CHAT: {
            std::string kind;
            if (SelectedField("NetCodeClass", kind) && SelectedField("NetCode", value)
                && SelectedField("Name", name))
                contactlinks::OpenOnlineChat(this, kind, value, name);
            return TRUE;
        }
        // Popup items that mean nothing for contacts.
        case ID_LIST_MOVE:
        case ID_ACCOUNT_NOTICE:
            return TRUE;
        default:
            break;
        }
    }
    return CRecordListView::OnCommand(wParam, lParam);
}

int CContactListView::Reload()
{
    // New conditions may give fewer pages than the one last shown.
    m_query.m_nPage = 0;
    if (LoadCurrentPage() == 1)
        return 1;
    // A failed load must not look like its result.
    m_wndGrid.DeleteNonFixedRows();
    m_wndGrid.Invalidate();
    return 0;
}

bool CContactListView::SelectedField(const char* field, std::string& value, int* pRow)
{
    int row = GetTopSelectedRow();
    // Below 1 nothing is selected; value and *pRow then stay as they were.
    if (row < 1)
        return false;
    const char* text = m_query.GetCellText(row, field);
    // A null field becomes empty text and still returns true, so true means a row is selected, not
    // that the field is filled.
    value = text ? text : "";
    if (pRow)
        *pRow = row;
    return true;
}

void CContactListView::EditContact()
{
    int row = 0;
    const int key = SelectedRowKey("请选择要编辑的联系人!", &row);
    if (key < 1)
        return;
    CContactEditDlg dlg;
    EditInDialog(dlg, row, key);
}

void CContactListView::SendSms()
{
    int row = 0;
    std::string mobile;
    std::string name;
    // The first read also yields the row, which CustomerOfRow needs to find the customer of the
    // same contact.
    if (!SelectedField("Mobile", mobile, &row) || !SelectedField("Name", name))
        return;
    smstrace::SendToCustomer(this, m_pConnection, CustomerOfRow(row), &mobile, &name);
}
