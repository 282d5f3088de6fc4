#pragma once
// The search form and the record form of a table-definition list, built at run time from
// the list's definition document (DataDefinition.h). Both live on the caller's stack, run
// modally with the view as parent, and ignore Escape (Cancel and the close box cancel).

#include "shared/db/FieldDefList.h"
#include "shared/settings/IniDocument.h"
#include "shell/DataDefinition.h"
#include "shared/ui/Layout.h"
#include "shared/ui/TemplateDlg.h"
#include "shared/views/EditedRecord.h"

#include <string>

class CDbConnection;

// One edit per Field section of m_Params; OK stores each typed text under its section
// with the field's name as key. [.] Caption is the title.
class CDataSearchDlg : public CTemplateDlg
{
public:
    explicit CDataSearchDlg(CWnd* pParent = nullptr);
    ~CDataSearchDlg() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    CLayout m_Layout;
    CIniDocument m_Params;
};

// One edit per Field section of m_Params (a copy of the definition). The key field's
// Value names the record to edit (empty: a new one); the record keeps that key whatever
// is typed. OK writes the record and leaves every field's Value, the key's included; a
// record another desk changed since it was read is not overwritten (CEditedRecord).
class CDataEditDlg : public CTemplateDlg
{
public:
    explicit CDataEditDlg(CWnd* pParent = nullptr);
    ~CDataEditDlg() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSize(UINT nType, int cx, int cy) override;
    // 1 when every NotNull field, and a new record's text key, has text; else the first
    // empty one is named and 0.
    int ValidateFields();

    CLayout m_Layout;
    CDbConnection* m_pConnection = nullptr;
    CIniDocument m_Params;
    int m_nKeyField = 0;

private:
    void BuildForm();
    // The condition of the record with this key; false when a numeric key holds no number.
    bool MakeRowKey(const std::string& key, RowKey& rowKey) const;
    int LoadRecord(const std::string& key);
    int InsertRecord();
    int UpdateRecord();
    void KeepValues(const std::string& key);
    bool IsKeyField(const datadef::Field& f) const;

    std::string m_strTable;
    std::string m_strKeyName;
    int m_nKeyType = 200;
    bool m_bAutoIncrement = false;
    CEditedRecord m_record { {}, {} }; // loaded: opened on a record found by its key
    std::string m_strOpenedKey;
    CFieldDefList m_captions; // the form's fields, which failures are named by
};
