#pragma once
// How a record dialog reads the one row it edits and writes it back while other desks work
// on the same database. The load remembers the columns the dialog shows; the save holds the
// row, checks in the same transaction that it still holds them, writes and commits. When
// another desk changed the row meanwhile, the user is asked whether to read it again rather
// than overwrite the other desk's change. A member of the dialog that edits the row.

#include "platform/win/Wnd.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/FieldDefList.h"
#include "shared/db/RowSnapshot.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDbConnection;
class CIniDocument;
class CSqlUpdate;

class CEditedRecord
{
public:
    // The columns compared are the ones the dialog shows and writes back.
    CEditedRecord(std::string table, std::vector<std::string> columns);

    // Columns compared from the next load on (a table's user-defined fields).
    void AddColumns(const std::vector<std::string>& columns);

    // Opens the row of the key (from EditedRecordKey) on rs and remembers it; 1 when it is
    // there, else 0 after showing why (m_strMissing, or DbErrorMessage).
    int Open(CWnd* pOwner, CDbConnection* pDb, CDbRecordset& rs, int nKeyId);
    // Remembers the current row of rs as the row of the key, for a dialog that reads it with
    // its own statement (which must hold every column compared).
    void Remember(CDbRecordset& rs, int nKeyId) { Remember(rs, RowKey::Number("KeyId", nKeyId)); }
    // The same for a row kept under another key column, or a text key.
    void Remember(CDbRecordset& rs, RowKey key);
    bool IsLoaded() const { return m_bLoaded; }

    // Writes the loaded row back: in one transaction, holds the row, checks it against what
    // was loaded, runs write() (1 when its statements succeeded; it shows its own failures,
    // which open once the transaction has ended) and commits. A row another desk changed asks "此记录已被其他用户修改。\r\n是否重新读取？":
    // Yes runs reload(), No leaves the dialog as it is; a removed row shows m_strMissing.
    // 1 when saved; otherwise nothing was written.
    int Save(CWnd* pOwner, CDbConnection* pDb, const std::function<int()>& write,
        const std::function<void()>& reload);

    // Runs the update on the loaded row (its table and key condition are set here); 1 when it
    // changed the row, else 0 after showing why (DbErrorMessage) or m_strMissing.
    int Update(CWnd* pOwner, CDbConnection* pDb, CSqlUpdate& update);

    // Names a field as the dialog's label does, in every failure the dialog shows.
    void NameField(std::string_view field, std::string_view caption);
    // The same for a table of boxes (rows with `field` and `caption` members).
    template <class Boxes> void NameFields(const Boxes& boxes)
    {
        for (const auto& box : boxes)
            if (box.caption)
                NameField(box.field, box.caption);
    }
    // A failed statement of the dialog as the user reads it (DbErrorMessage), a field named
    // as the dialog labels it; a field the dialog has no label for keeps its column name.
    std::string Failure(std::string_view error, std::string_view sql) const;
    const CFieldDefList* Captions() const { return m_pCaptions ? m_pCaptions : m_captions.get(); }

    std::string m_strMissing = "指定的数据不存在!";
    // A list of captions the dialog keeps itself (not owned), in place of the named fields.
    const CFieldDefList* m_pCaptions = nullptr;

private:
    std::string m_strTable;
    std::vector<std::string> m_arrColumns;
    CRowSnapshot m_snapshot;
    RowKey m_key;
    bool m_bLoaded = false;
    std::unique_ptr<CFieldDefList> m_captions; // made by the first NameField
};

// Opens the row of the table by key on rs: 1 when it is there, 0 when not, -1 when the
// query failed (DbErrorMessage shown).
int OpenRowByKey(CWnd* pOwner, CDbConnection* pDb, CDbRecordset& rs, const std::string& table, int nKeyId);

// A box of a record dialog, the field it shows and the label beside it.
struct BoxField
{
    UINT id;
    const char* field;
    const char* caption = nullptr; // none where only the box is read, never saved
};

// Shows the current row of rs in the dialog's boxes (rows with `id` and `field` members);
// NULL shows as an empty box.
template <class Boxes> void ShowFields(CWnd& dlg, CDbRecordset& rs, const Boxes& boxes)
{
    for (const auto& box : boxes) {
        const char* value = rs.GetFieldString(box.field);
        dlg.SetDlgItemText(box.id, value ? value : "");
    }
}

// The field names of a dialog's table of boxes (rows with a `field` member), in order.
template <class Boxes> std::vector<std::string> FieldNames(const Boxes& boxes)
{
    std::vector<std::string> names;
    for (const auto& box : boxes)
        names.emplace_back(box.field);
    return names;
}

// The key a record dialog is given in its document (section ".", "KeyId"): 0 when there is
// none (a new record), -1 when it is not a positive integer (nothing can be loaded or
// saved for it), else the key.
int EditedRecordKey(CIniDocument& params);

// Runs write() (a new record's insert and whatever belongs to it) in one transaction; 1 when
// it succeeded and was committed, else everything is rolled back. write() shows its own
// failures (they open after the rollback); a transaction that cannot begin or commit is shown here.
int SaveInTransaction(CWnd* pOwner, CDbConnection* pDb, const std::function<int()>& write);
