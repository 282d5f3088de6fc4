#pragma once
// Pairs each column of a CSV file's heading line with a target field: a grid of the source
// names, each with a drop-down cell offering the captions of the targets that have no
// default value, preset to the target whose name or caption equals the column's name. OK
// hands back one caption per source column (empty: no target); it refuses, with a message,
// a target that names no field or one field chosen for two columns. It reads only the heading
// line and writes nothing. Lives on the caller's stack; the field list is borrowed.

#include "platform/win/GridCtrl.h"
#include "shared/ui/Layout.h"
#include "shared/ui/TemplateDlg.h"

#include <string>
#include <vector>

class CFieldDefList;

class CImportCSVDlg : public CTemplateDlg
{
public:
    enum : UINT {
        IDC_SOURCE = 6001,
        IDC_GRID = 6002,
    };

    CImportCSVDlg() = default;
    ~CImportCSVDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDestroy() override;

    BOOL SetTargetFields(CFieldDefList* pFields);
    // Empties the list and appends the chosen captions, entry i for source column i.
    int GetChosenFields(std::vector<std::string>& fields) const;

    CLayout m_Layout;
    CGridCtrl m_Grid;
    std::string m_strSourceFile;
    CFieldDefList* m_pTargetFields = nullptr;
    std::vector<std::string> m_arrChosen;
};
