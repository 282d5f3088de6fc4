#pragma once
// The record dialog both catalogues share: one item of a catalogue table shown in code-built
// edits, loaded by key, added in one insert and saved by key. The caller sets
// m_pConnection and, for a new item, m_nClassId and m_strClassPath, or, for an existing
// one, "KeyId" in m_Params; then InitModalIndirect and DoModal. IDOK means the record was
// written; m_Params then holds what was saved under the field names, and "KeyId".
// A catalogue derives from it with its form and its table description.

#include "shared/settings/IniDocument.h"
#include "shared/ui/Layout.h"
#include "shared/ui/TemplateDlg.h"
#include "shared/views/EditedRecord.h"

#include <string>
#include <vector>

class CDbConnection;
class CDbRecordset;

class CCatalogueEditDlg : public CTemplateDlg
{
public:
    ~CCatalogueEditDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    CLayout m_Layout;
    std::string m_strClassPath;
    int m_nClassId = -1;
    CDbConnection* m_pConnection = nullptr;
    CIniDocument m_Params;

protected:
    struct Field
    {
        UINT id;
        const char* name;
        bool money = false; // an amount column: one number whose cents a double keeps exactly
        const char* label = nullptr; // the box's caption, naming the field in every refusal
    };
    struct Record
    {
        const char* table;
        const char* classField; // the category key column
        UINT keyEdit;
        UINT pathEdit;
        UINT nameEdit;
        const char* nameRequired; // shown when a new item has no name
        std::vector<Field> fields; // the edits the user writes
        bool databaseNumbers = true; // false: the program numbers keys, largest + 1
        bool stampLastTime = false; // LastTime = now on every save
    };

    explicit CCatalogueEditDlg(Record record);

    // Builds the form on m_Layout, sizes and centres the window and lays it out.
    virtual void BuildLayout() = 0;
    // Sizes, centres and shows the window and lays the form over its client area.
    void ShowForm(int width, int height);

    void OnSize(UINT nType, int cx, int cy) override;

private:
    static std::vector<std::string> CatalogueColumns(const Record& record);
    // Fills the edits from the stored record; 1, or 0 after saying why it cannot be read.
    int LoadRecord(int nKeyId);
    void InsertRecord();
    int UpdateRecord();
    // The value of one edit as it is stored, and into m_Params under the field's name.
    std::string FieldValue(const Field& field);

    Record m_record;
    CEditedRecord m_edited;
};
