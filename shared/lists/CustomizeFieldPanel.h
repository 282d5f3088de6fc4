#pragma once
// The dialog base that brings a table's user-defined fields (rows of CustomizeField, real
// columns d1..d64) into a record form: one labelled edit or choice list per field, filled
// from a record, required fields checked, all written back with one update. A derived
// dialog builds its own controls on m_Layout, calls LoadFields where the user-defined rows
// belong, LoadValues for an existing record ([.] KeyId in m_Params), and in its OK handling
// ValidateValues before it writes anything, then SaveValues (inside its own transaction
// when the record and its fields must be kept together). Lives on the caller's stack.

#include "platform/win/ToolTipCtrl.h"
#include "shared/settings/IniDocument.h"
#include "shared/ui/Layout.h"
#include "shared/ui/ScrollHelper.h"
#include "shared/ui/TemplateDlg.h"

#include <string>
#include <string_view>
#include <vector>

class CDbConnection;
class CFieldDefList;

class CCustomizeFieldPanel : public CTemplateDlg
{
public:
    enum : UINT {
        IDC_FIELD_LABEL = 60,
        IDC_FIRST_FIELD = 7001,
    };

    explicit CCustomizeFieldPanel(CWnd* pParent = nullptr);
    ~CCustomizeFieldPanel() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void OnSize(UINT nType, int cx, int cy) override;
    // The client size the form needs: its rows inside the dialog's margins.
    CSize FormSize() const;
    // Lays the form out over the client size, or over the size it needs where that is
    // larger, and lets the scroll bars reach all of that area.
    void LayOutForm(int cx, int cy);

    // Adds the rows of the table's user-defined fields to m_Layout and describes them in
    // m_Params. A stored field name that is not d1..d64 or not a column of the table is
    // skipped: it would otherwise enter a statement.
    void LoadFields(std::string_view table);
    // The columns of the user-defined fields LoadFields added, in form order.
    std::vector<std::string> CustomFieldColumns();
    // Fills the controls from the record [.] KeyId; 1, or 0 when there is no such record
    // or the query fails.
    int LoadValues(std::string_view table);
    // The check alone, with its warnings and refusals; 1 when every field holds a value
    // its type takes and every required one is filled. Writes nothing.
    int ValidateValues(std::string_view table);
    // Checks and writes the values with one update; 1 on success or without user-defined
    // fields; 0 when a required field is empty (nothing written), the update fails or the
    // record is gone. A field left empty is NULL where it may be empty (an empty text read
    // from the record stays one), else it takes its default.
    int SaveValues(std::string_view table);

    CLayout m_Layout;
    CDbConnection* m_pConnection = nullptr;
    CIniDocument m_Params;
    CScrollHelper m_Scroll;
    CToolTipCtrl m_ToolTip;
    // The warnings the last check showed, in field order.
    std::vector<std::string> m_arrLastWarnings;

private:
    struct FieldSection
    {
        UINT id;
        std::string fieldName;
        bool mayBeEmpty;
        std::string caption;
        int dataType;
        std::string foreignKey;
        std::string defaultValue; // one the field's type takes, or empty
    };
    // What one field is written as.
    struct FieldValue
    {
        const FieldSection* field;
        bool null;
        std::string text;
    };
    std::vector<FieldSection> ReadSections();
    std::string ControlText(const FieldSection& field);
    // Reads every field as it is to be stored, stores the texts under [.], warns at every
    // empty required field without a default and refuses the first text its type cannot
    // hold; 1 when none.
    int CollectValues(const std::vector<FieldSection>& fields, std::vector<FieldValue>& values);
    void ShowWarning(UINT id, const std::string& text);

    // Ids of the text fields whose record held an empty text, not NULL, when read.
    std::vector<UINT> m_arrEmptyTextsRead;
};

// Appends {FieldName, Caption, DataType} of each user-defined field of the table to the
// list (checked as LoadFields checks them), each with what a blank value of it is stored as
// (as SaveValues stores it); 0 when the table has none, else 1.
int AppendCustomFields(CFieldDefList* pList, CDbConnection* pConnection, std::string_view table);
// Gives the fields of the list that are user-defined fields of the table (a list built from
// the table's own columns) what a blank value of each is stored as, and their caption where
// the list has none but the name, so that the user reads the field as the forms show it;
// the number so marked.
int SetCustomFieldBlanks(CFieldDefList* pList, CDbConnection* pConnection, std::string_view table);
