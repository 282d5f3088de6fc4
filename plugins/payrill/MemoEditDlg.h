#pragma once
// One long text field of one row in a large edit: editable with 保存 (Enter saves too) and
// 关闭, or read-only with 关闭 only. Escape never closes it, so a long text is not lost
// by a stray key. The caller sets the target, title and read-only use, then runs it
// modally; nothing is returned.

#include "shared/ui/Layout.h"
#include "shared/ui/TemplateDlg.h"
#include "shared/views/EditedRecord.h"

#include <string>

class CDbConnection;

class CMemoEditDlg : public CTemplateDlg
{
public:
    enum : UINT { IDC_MEMO = 6001 };

    CMemoEditDlg();
    ~CMemoEditDlg() override;

    // Table and field must be plain identifiers; otherwise the dialog reads and writes nothing.
    void SetTarget(
        CDbConnection* pConnection, const std::string& table, const std::string& field, int nKeyId);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSize(UINT nType, int cx, int cy) override;

    CLayout m_layout;
    CDbConnection* m_pConnection = nullptr;
    std::string m_strTitle;
    std::string m_strTable;
    std::string m_strField;
    int m_nKeyId = -1;
    bool m_bReadOnly = false;

private:
    void BuildLayout();
    bool HasValidTarget() const;
    // Reads the text into the edit and remembers it for the save's check.
    void Load();
    // Writes the edit's text into the row; 1, or 0 after saying why not.
    int Write();

    CEditedRecord m_edited { std::string(), {} };
};
