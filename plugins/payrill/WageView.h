#pragma once
// What the wage sheet and the wage search share: the table WageData with its six fixed
// columns and the user's own columns of WageData, the formula columns among them shaded
// and read-only, whole months on one page, a failed load shown with no rows left of the
// month before, and the wage comment in the memo dialog.

#include "plugins/payrill/WageFormulaSet.h"
#include "shared/settings/IniDocument.h"
#include "shared/views/RecordListView.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class CWageView : public CRecordListView
{
public:
    enum : UINT { IDC_WAGE_GRID = 5001 };
    static constexpr COLORREF kFormulaBack = 0xE0E0F0;

    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;

    void ShadeFormulaCells(int nRow);
    void ShadeAllFormulaCells();

    // The definition attributes of each user-defined column: one section per FieldName
    // with "ForeignKey", "DefaultValue", "DataType", "Nullable" and "Description".
    CIniDocument m_attributes;
    const wage::CFormulaSet& GetFormulas() const { return m_formulas; }
    CLayoutCtrl& GetToolbar() { return m_wndToolbar; }

protected:
    CWageView();

    // The current page again, then the shading; a failure is shown and leaves no rows.
    void LoadRows();
    void FirstLoad() override;
    // The focused row's comment in the memo dialog; noSelection when no cell is focused.
    void ShowComment(bool bReadOnly, const char* noSelection);
    // A popup of (text, command) at the cursor; the chosen command is posted to the view.
    void ShowContextMenu(std::initializer_list<std::pair<const char*, UINT>> items);
    // "YYYY-MM" of today.
    static std::string CurrentMonth();

    wage::CFormulaSet m_formulas;

private:
    // The user-defined columns of WageData whose FieldName is a real column d1..d64, in
    // the order of the definitions; each becomes a grid column.
    void LoadCustomFields();
    struct CustomColumn
    {
        std::string field;
        std::string caption;
        bool whole; // the table's column holds integers
    };
    std::vector<CustomColumn> m_customColumns;
};
