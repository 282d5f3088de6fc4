#include "records/CriteriaDlg.h"

#include "shared/db/TimeText.h"
#include "shared/settings/TextHelpers.h"
#include "shared/views/BoxReaders.h"

namespace {
constexpr UINT IDC_TERM = 1000;
}

CCriteriaDlg::CCriteriaDlg(
    UINT nIDTemplate, CWnd* pParent, const char* fileName, std::vector<Criterion> criteria)
    : CDialog(nIDTemplate, pParent)
    , m_fileName(fileName)
    , m_criteria(std::move(criteria))
{
}

CCriteriaDlg::~CCriteriaDlg() = default;

void CCriteriaDlg::DoDataExchange(CDataExchange*)
{
}

std::string CCriteriaDlg::SettingsPath() const
{
    return GetAppDir() + "data\\" + m_fileName;
}

BOOL CCriteriaDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_Params.Load(SettingsPath());
    for (const Criterion& c : m_criteria)
        SetDlgItemText(c.id, CriterionValue(m_Params, c.key));
    if (CriterionValue(m_Params, "Term").empty())
        SetDlgItemText(IDC_TERM, timetext::Now().substr(0, 7));
    return TRUE;
}

void CCriteriaDlg::OnOK()
{
    // The month is kept as read, so the file and the search mean the month typed.
    std::string month;
    if (!ReadMonthBox(*this, IDC_TERM, "月份", month))
        return;
    for (const Criterion& c : m_criteria)
        m_Params.SetString(".", c.key, GetDlgItemText(c.id));
    // The search runs even when the criteria cannot be kept for the next time.
    m_Params.Save(SettingsPath());
    EndDialog(IDOK);
}

std::string CriterionValue(CIniDocument& criteria, const char* key)
{
    const char* value = criteria.GetString(".", key);
    return value ? value : "";
}
