#include "shared/lists/ImportCSVDlg.h"

#include "platform/text/Gbk.h"
#include "platform/win/Edit.h"
#include "platform/win/Styles.h"
#include "shared/db/CsvReader.h"
#include "shared/db/FieldDefList.h"
#include "shared/lists/ColumnWidths.h"

namespace {

constexpr int kFixed = 3;
constexpr int kStretch = 0;
constexpr const char* kWidthKey = "CImportCSVDlg";

} // namespace

CImportCSVDlg::~CImportCSVDlg() = default;

BOOL CImportCSVDlg::SetTargetFields(CFieldDefList* pFields)
{
    m_pTargetFields = pFields;
    return TRUE;
}

int CImportCSVDlg::GetChosenFields(std::vector<std::string>& fields) const
{
    fields = m_arrChosen;
    return static_cast<int>(fields.size());
}

BOOL CImportCSVDlg::OnInitDialog()
{
    CTemplateDlg::OnInitDialog();
    SetWindowText("导入数据");
    m_Layout.m_pOwner = this;
    m_Layout.AddRow(5, kFixed);
    CLayoutRow* row = m_Layout.AddRow(20, kFixed);
    m_Layout.AddLabel(row, "数据源", 0, 60, kFixed);
    if (CEdit* source = m_Layout.AddEdit(row, IDC_SOURCE, 200, kStretch)) {
        source->SetWindowText(m_strSourceFile);
        source->EnableWindow(FALSE);
    }
    row->AddItem(nullptr, 20, kFixed);
    m_Layout.AddButton(row, "确定", IDOK, 50, kFixed);
    row->AddItem(nullptr, 10, kStretch);
    m_Layout.AddButton(row, "取消", IDCANCEL, 50, kFixed);
    row->AddItem(nullptr, 10, kFixed);
    m_Grid.Create(CRect(0, 0, 0, 0), this, IDC_GRID, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    m_Layout.AddRow(200, kStretch)->AddItem(&m_Grid, 100, kStretch);
    // Laid out once: the dialog keeps its template size and does not follow resizing. The
    // client area has its final size once the window is shown.
    ShowWindow(SW_SHOW);
    CRect rc;
    GetClientRect(&rc);
    m_Layout.Layout(rc.Width(), rc.Height());

    for (BOOL fixedRow : { FALSE, TRUE })
        for (BOOL fixedCol : { FALSE, TRUE })
            m_Grid.GetDefaultCell(fixedRow, fixedCol)->SetMargin(2);
    m_Grid.SetFixedRowCount(1);
    m_Grid.SetColumnCount(2);
    m_Grid.SetFixedColumnCount(0);
    m_Grid.SetFixedBkColor(RGB(222, 196, 176));
    m_Grid.SetEditable(TRUE);
    m_Grid.SetListMode(TRUE);
    m_Grid.SetRowCount(1);
    m_Grid.SetItemText(0, 0, "源字段");
    m_Grid.SetItemText(0, 1, "目标字段");
    if (!m_pTargetFields)
        return TRUE;

    CCsvReader reader;
    if (!reader.Open(m_strSourceFile)) {
        MessageBox("打开源文件失败!");
        return TRUE;
    }
    std::vector<std::string> sources;
    reader.ReadRecord(sources);
    reader.Close();

    // A target with a default value is filled by the importer and never offered.
    std::vector<std::string> options;
    for (int i = 0; i < m_pTargetFields->GetCount(); ++i) {
        const CFieldDef* def = m_pTargetFields->GetAt(i);
        if (def->m_strDefault.empty())
            options.push_back(def->m_strCaption);
    }
    for (const std::string& source : sources) {
        int r = m_Grid.InsertRow("");
        m_Grid.SetItemText(r, 0, source);
        m_Grid.SetItemState(r, 0, m_Grid.GetItemState(r, 0) | GVIS_READONLY);
        m_Grid.SetCellType<CGridCellCombo>(r, 1);
        const char* preset = m_pTargetFields->CaptionOf(source);
        m_Grid.SetItemText(r, 1, preset ? preset : "");
        if (auto* combo = dynamic_cast<CGridCellCombo*>(m_Grid.GetCell(r, 1)))
            combo->SetOptions(options);
    }
    LoadColumnWidths(&m_Grid, kWidthKey);
    return TRUE;
}

void CImportCSVDlg::OnOK()
{
    // An open cell editor holds the last choice until it is committed.
    m_Grid.EndEditing();
    std::vector<std::string> chosen;
    for (int r = m_Grid.GetFixedRowCount(); r < m_Grid.GetRowCount(); ++r)
        chosen.push_back(m_Grid.GetItemText(r, 1));
    // Refused here, where the user can still change the mapping: a typed text that names
    // no field would skip its column without a word, and a field fed by two columns would
    // keep only the later one's values.
    const int first = m_Grid.GetFixedRowCount();
    std::vector<std::string> names;
    for (size_t i = 0; i < chosen.size(); ++i) {
        const char* name = m_pTargetFields && !chosen[i].empty() ? m_pTargetFields->NameOf(chosen[i]) : nullptr;
        if (!name && !chosen[i].empty()) {
            MessageBox("源字段\"" + m_Grid.GetItemText(first + int(i), 0) + "\"的目标字段\"" + chosen[i] + "\"不存在");
            return;
        }
        names.push_back(name ? name : "");
    }
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j)
            if (!names[i].empty() && text::EqualsNoCase(names[i], names[j])) {
                MessageBox("目标字段\"" + chosen[i] + "\"不能同时接收源字段\"" + m_Grid.GetItemText(first + int(i), 0)
                           + "\"和\"" + m_Grid.GetItemText(first + int(j), 0) + "\"");
                return;
            }
    m_arrChosen = std::move(chosen);
    CTemplateDlg::OnOK();
}

void CImportCSVDlg::OnDestroy()
{
    if (m_Grid.GetSafeHwnd())
        SaveColumnWidths(&m_Grid, kWidthKey);
    CTemplateDlg::OnDestroy();
}
