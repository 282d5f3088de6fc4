/*
 * Shows one field of one row in a multiline edit and writes it back through a record set.
 * SetTarget must run before the dialog opens, because OnInitDialog loads from that target. Load
 * also hands the row it read to m_edited, and OnOK saves through that object, giving it Write to
 * store the text and Load to read the row again.
 */
#include "plugins/payrill/MemoEditDlg.h"

#include "platform/win/Edit.h"
#include "platform/win/Styles.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbRecordset.h"
#include "shared/lists/UserFieldNames.h"
#include "shared/ui/ImageButton.h"

namespace {
constexpr int kFixed = 3;
constexpr int kStretch = 0;
} // namespace

CMemoEditDlg::CMemoEditDlg() = default;
CMemoEditDlg::~CMemoEditDlg() = default;

void CMemoEditDlg::SetTarget(
    CDbConnection* pConnection, const std::string& table, const std::string& field, int nKeyId)
{
    m_pConnection = pConnection;
    m_strTable = table;
    m_strField = field;
    m_nKeyId = nKeyId;
}

bool CMemoEditDlg::HasValidTarget() const
{
    // Both names are joined into the SQL as they stand, where they cannot be quoted like values,
    // so each must pass as an identifier. Otherwise neither Load nor Write is reached.
    return m_pConnection && userfields::IsTableName(m_strTable) && userfields::IsTableName(m_strField);
}

BOOL CMemoEditDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE)
        return TRUE;
    return CTemplateDlg::PreTranslateMessage(pMsg);
}

BOOL CMemoEditDlg::OnInitDialog()
{
    CTemplateDlg::OnInitDialog();
    BuildLayout();
    if (HasValidTarget())
        Load();
    return TRUE;
}

void CMemoEditDlg::Load()
{
    // Made anew on each load, so nothing remembered from an earlier read takes part in the next
    // save.
    m_edited = CEditedRecord(m_strTable, { m_strField });
    m_edited.m_strMissing = "记录不存在!";
    CDbRecordset rs(m_pConnection);
    const std::string sql
        = "select " + m_strField + " from " + m_strTable + " where keyid=" + std::to_string(m_nKeyId);
    if (rs.Open(sql) && !rs.IsEOF()) {
        const char* text = rs.GetFieldStringAt(0);
        SetDlgItemText(IDC_MEMO, text ? text : "");
        m_edited.Remember(rs, m_nKeyId);
    } else {
        SetDlgItemText(IDC_MEMO, "无效的记录!");
    }
}

void CMemoEditDlg::BuildLayout()
{
    SetWindowText(m_strTitle);
    m_layout.m_pOwner = this;
    CLayoutRow* row = m_layout.AddRow(20, kFixed);
    if (!m_bReadOnly)
        m_layout.AddButton(row, "保存", IDOK, 50, kFixed);
    row->AddItem(nullptr, 10, kStretch);
    auto* pClose = new CImageButton;
    pClose->Create("关闭", WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP, CRect(0, 0, 0, 0), this, IDCANCEL);
    row->AddOwnedItem(pClose, 50, kFixed);
    row->AddItem(nullptr, 5, kFixed);

    row = m_layout.AddRow(100, kStretch);
    auto* pEdit = new CEdit;
    // As ES_WANTRETURN is absent, Enter goes to the dialog as IDOK; Ctrl+Enter starts a new line.
    pEdit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL,
        CRect(0, 0, 0, 0), this, IDC_MEMO);
    row->AddOwnedItem(pEdit, 100, kStretch);

    SetSize(500, 480);
    ShowWindow(SW_SHOW);
    CenterWindow();
    pEdit->SetFocus();
    CRect rc;
    GetClientRect(&rc);
    m_layout.Layout(rc.Width(), rc.Height());
}

void CMemoEditDlg::OnOK()
{
    // The read-only flag is tested here as well as in BuildLayout, because Enter can send IDOK
    // even when there is no 保存 button.
    if (m_bReadOnly || !HasValidTarget())
        return;
    // Another desk's text written since the load is not overwritten unasked.
    if (m_edited.Save(
            this, m_pConnection, [this] { return Write(); }, [this] { Load(); }))
        CTemplateDlg::OnOK();
}

int CMemoEditDlg::Write()
{
    const std::string text = GetDlgItemText(IDC_MEMO);
    CDbRecordset rs(m_pConnection);
    const std::string sql = "select keyid, " + m_strField + " from " + m_strTable + " where keyid=" + std::to_string(m_nKeyId);
    if (!rs.Open(sql)) {
        MessageBox(DbErrorMessage(rs.m_strError, sql));
        return 0;
    }
    // The row can have been deleted since Load, and an empty result is not an error to Open, so it
    // needs its own test.
    if (rs.IsEOF()) {
        MessageBox(m_edited.m_strMissing);
        return 0;
    }
    // A refused or failed write keeps the dialog open with the text.
    if (!rs.SetFieldString(m_strField, text) || !rs.Update()) {
        MessageBox(DbErrorMessage(rs.m_strError, "update " + m_strTable));
        return 0;
    }
    return 1;
}

void CMemoEditDlg::OnSize(UINT nType, int cx, int cy)
{
    CTemplateDlg::OnSize(nType, cx, cy);
    m_layout.Layout(cx, cy);
}
