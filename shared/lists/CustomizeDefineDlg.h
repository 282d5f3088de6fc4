#pragma once
// The editor of one table's user-defined field definitions (rows of CustomizeField) in an
// editable grid. Adding a definition adds its column d1..d64 to the table, deleting drops
// it, changing the type alters it; each of these is one transaction with its definition, so
// a refused column change leaves definition, column and grid as they were. Every cell edit
// is written at once. The caller sets m_pConnection and m_strTable and runs it modally;
// nothing is returned. Lives on the caller's stack.

#include "platform/win/GridCtrl.h"
#include "shared/lists/GridQuery.h"
#include "shared/ui/Layout.h"
#include "shared/ui/LayoutCtrl.h"
#include "shared/ui/TemplateDlg.h"

#include <string>

class CDbConnection;

class CCustomizeDefineDlg : public CTemplateDlg
{
public:
    enum : UINT {
        IDC_GRID = 6001,
        IDC_ADD = 6002,
        IDC_DELETE = 6003,
    };
    // Grid columns.
    enum { COL_KEYID, COL_FIELDNAME, COL_CAPTION, COL_DATATYPE, COL_NULLABLE, COL_DEFAULT, COL_FOREIGNKEY,
           COL_DESCRIPTION };

    explicit CCustomizeDefineDlg(CWnd* pParent = nullptr);
    ~CCustomizeDefineDlg() override;

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT nType, int cx, int cy) override;

    void AddUserField();
    void DeleteUserFields();

    CDbConnection* m_pConnection = nullptr;
    std::string m_strTable;
    int m_nTypeEditRow = 0;
    CLayoutCtrl m_ToolBar;
    CGridCtrl m_Grid;
    CGridQuery m_Query;
    CLayout m_Layout;

    // The name shown for a type code and the code of a shown name.
    static const char* TypeName(int type);
    static int TypeCode(const std::string& name);

private:
    void BuildForm();
    void FormatRows();
    // Each answers whether the cell's new text was kept; false restores the old one.
    bool SaveCell(int nRow, int nCol);
    void ToggleNullable(int nRow);
    bool ChangeDataType(int nRow);
    void EndTypeEdit();
    // The column type text that follows the name in the DDL statements.
    std::string ColumnType(int type) const;
    int RowKey(int nRow) const;
    // The field of the row as the clerk names it: its caption, else its column name.
    std::string RowLabel(int nRow) const;
    // Says so and answers true when a field of the type cannot hold the default (textLimit:
    // the characters its text column holds, 0 for no limit).
    bool RefuseDefault(int nRow, int type, const std::string& value, int textLimit);
    // The failure of the statement; one about the row's field names it by RowLabel.
    void ShowFailure(const std::string& sql, int nRow = 0);
    // Runs an update of one definition; false (and says why) when it failed or changed no row.
    bool UpdateDefinition(const std::string& sql);

    std::string m_strTypeBefore; // the type name when the type edit began
};
