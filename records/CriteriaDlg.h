#pragma once
// The common body of the small search dialogs that remember their last criteria in a
// settings file of the program's "data" folder: each edit shows its key's value when the
// dialog opens ("Term", the month, defaults to the current one), and OK stores every edit
// under its key and closes with IDOK; a month that is none ("2026-13") is refused there, the
// dialog staying open, and "2026-1" is stored as "2026-01". Cancel stores nothing. The calling view reads the
// criteria from m_Params [.] and turns them into conditions itself. Lives on the stack of
// the view's search command.

#include "platform/win/Dialog.h"
#include "shared/settings/IniDocument.h"

#include <string>
#include <vector>

class CCriteriaDlg : public CDialog
{
public:
    struct Criterion
    {
        UINT id;
        const char* key;
    };

    ~CCriteriaDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    // The criteria file, in the program's "data" folder.
    std::string SettingsPath() const;

    CIniDocument m_Params;

protected:
    CCriteriaDlg(UINT nIDTemplate, CWnd* pParent, const char* fileName, std::vector<Criterion> criteria);

private:
    const char* m_fileName;
    std::vector<Criterion> m_criteria;
};

// The value of a criterion, empty when missing.
std::string CriterionValue(CIniDocument& criteria, const char* key);
