/*
 * Builds the contact criteria dialog from the shared contact field table and, on OK, copies the
 * typed texts into m_Params. The searchTop member serves both the template and the reading back,
 * so the two cover the same fields.
 */
#include "records/ContactSearchDlg.h"

#include "platform/win/DataExchange.h"
#include "records/ContactFields.h"

namespace {

constexpr UINT IDC_NETCODECLASS = 1009;

} // namespace

void CContactSearchDlg::RegisterTemplate()
{
    CDialog::RegisterTemplate(nullptr, IDD, ContactDialogTemplate("查询联系人", &ContactField::searchTop));
}

CContactSearchDlg::CContactSearchDlg()
    : CDialog(IDD, nullptr)
{
    // The static's initialiser runs once, at the first construction, so the template is registered
    // before DoModal.
    static const bool registered = (RegisterTemplate(), true);
    (void)registered;
}

CContactSearchDlg::~CContactSearchDlg() = default;

void CContactSearchDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NETCODECLASS, m_cbNetCodeClass);
}

BOOL CContactSearchDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The empty entry stands for no kind.
    for (const char* kind : { "", "MSN", "贸易通", "淘宝旺旺" })
        m_cbNetCodeClass.AddString(kind);
    return TRUE;
}

void CContactSearchDlg::OnOK()
{
    for (const ContactField& f : ContactFields())
        if (f.searchTop)
            m_Params.SetString(".", f.field, GetDlgItemText(f.id));
    EndDialog(IDOK);
}
