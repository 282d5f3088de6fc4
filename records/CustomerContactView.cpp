/*
 * Narrows the shared contact list to one customer and adds new contacts to it. SetCustomer stores
 * the number and reloads the grid with a single condition; AddContact gives the same number to the
 * edit dialog. Other commands go on to CContactListView.
 */
#include "records/CustomerContactView.h"

#include "records/ContactEditDlg.h"

CCustomerContactView::CCustomerContactView()
{
    m_desc.columns = {
        { "KeyId", "编号" },
        { "Name", "联系人" },
        { "Phone", "电话" },
        { "Mobile", "手机" },
        { "ICQ", "QQ" },
        { "Email", "电子邮件" },
        { "NetCodeClass", "在线联系方式" },
        { "NetCode", "在线联系帐号" },
    };
    m_desc.widthKey = "CCustomerContactView";
    m_desc.buttons = {
        { "添加", ID_LIST_ADD, 50 },
        { "编辑", ID_LIST_EDIT, 50 },
        { "删除", ID_LIST_DELETE, 50 },
        { "QQ联系", ID_QQ_CHAT, 80 },
        { "在线沟通", ID_ONLINE_CHAT, 80 },
        { "发送短信", ID_SEND_SMS, 80 },
        { "发送邮件", ID_SEND_MAIL, 80 },
    };
}

CCustomerContactView::~CCustomerContactView() = default;

BOOL CCustomerContactView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if ((HIWORD(wParam) == 0 || lParam == 0) && LOWORD(wParam) == ID_LIST_ADD) {
        AddContact();
        return TRUE;
    }
    // The popup's 查询 means nothing on this page.
    if ((HIWORD(wParam) == 0 || lParam == 0) && LOWORD(wParam) == ID_LIST_FIND)
        return TRUE;
    return CContactListView::OnCommand(wParam, lParam);
}

int CCustomerContactView::SetCustomer(int nCustomerId)
{
    // Stored before the window check, because AddContact depends on it.
    m_nCustomerId = nCustomerId;
    if (!m_hWnd)
        return 1;
    // Without clearing, the previous customer's condition would stay beside the new one.
    m_query.m_arrConditions.clear();
    m_query.AddCondition("customerid=" + std::to_string(nCustomerId));
    Reload();
    return 1;
}

void CCustomerContactView::AddContact()
{
    // No customer has been set yet, so a new contact would belong to nobody.
    if (m_nCustomerId < 1)
        return;
    CContactEditDlg dlg;
    dlg.m_pConnection = m_pConnection;
    dlg.m_nCustomerId = m_nCustomerId;
    // On OK the new row is built from the dialog's own document; Cancel leaves the grid alone.
    if (dlg.DoModal() == IDOK)
        AddRowFromDocument(dlg.m_Params);
}
