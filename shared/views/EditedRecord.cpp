/*
 * Lets a record be edited for a while without locking it, and saves it only if its row is still as
 * it was read. Open, or Remember for a row the caller has read, takes a snapshot of the listed
 * columns; Save locks the row, compares it with the snapshot and runs the caller's write, all in
 * one transaction. Update sends a statement for the remembered key and opens no transaction
 * itself. SaveInTransaction is the plain variant, with no lock or comparison of its own.
 */
#include "shared/views/EditedRecord.h"

#include "platform/text/Numbers.h"
#include "platform/win/Styles.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbTransaction.h"
#include "shared/db/SqlUpdate.h"
#include "shared/settings/IniDocument.h"

CEditedRecord::CEditedRecord(std::string table, std::vector<std::string> columns)
    : m_strTable(std::move(table))
    , m_arrColumns(std::move(columns))
{
}

// Call before Open or Remember; a snapshot already taken does not gain the new columns.
void CEditedRecord::AddColumns(const std::vector<std::string>& columns)
{
    m_arrColumns.insert(m_arrColumns.end(), columns.begin(), columns.end());
}

int CEditedRecord::Open(CWnd* pOwner, CDbConnection* pDb, CDbRecordset& rs, int nKeyId)
{
    // Cleared first, so a failed Open does not leave the earlier row marked as loaded.
    m_bLoaded = false;
    // A key below 1 counts as not found without a query. On -1 OpenRowByKey has already shown its
    // message, so only 0 shows m_strMissing.
    int found = nKeyId < 1 ? 0 : OpenRowByKey(pOwner, pDb, rs, m_strTable, nKeyId);
    if (found == 0)
        pOwner->MessageBox(m_strMissing);
    if (found != 1)
        return 0;
    Remember(rs, nKeyId);
    return 1;
}

void CEditedRecord::Remember(CDbRecordset& rs, RowKey key)
{
    m_snapshot.Take(rs, m_arrColumns);
    m_key = std::move(key);
    m_bLoaded = true;
}

// write must work through pDb and leave the commit to Save, so that its changes fall under the
// lock. The result is 1 only after the commit; after a reload it is still 0, since nothing was
// stored. Save does not renew the snapshot, so the row must be remembered again before another
// save.
int CEditedRecord::Save(
    CWnd* pOwner, CDbConnection* pDb, const std::function<int()>& write, const std::function<void()>& reload)
{
    if (!IsLoaded() || !pDb) {
        pOwner->MessageBox(m_strMissing);
        return 0;
    }
    // Starts as Failed so that a lock that cannot be had ends in the default branch below, which
    // shows error.
    CRowSnapshot::State state = CRowSnapshot::State::Failed;
    std::string error;
    {
        CDbTransaction transaction(pDb);
        // Held by its key before the compare: another desk's save of the row waits for this
        // one to end and then compares with what was written here.
        if (!transaction.IsActive() || !pDb->LockRow(m_strTable, m_key)) {
            error = DbErrorMessage(pDb->m_strError, "lock " + m_strTable + " where " + m_key.Condition());
        } else {
            state = m_snapshot.Compare(pDb, m_strTable, m_key);
            if (state == CRowSnapshot::State::Same) {
                if (write() != 1)
                    return 0; // the write showed its own failure
                if (transaction.Commit() == 1) {
                    return 1;
                } else {
                    error = DbErrorMessage(pDb->m_strError, "commit", Captions());
                    state = CRowSnapshot::State::Failed;
                }
            } else if (state == CRowSnapshot::State::Failed) {
                error = m_snapshot.m_strError;
            }
        }
    }
    // Rolled back by now: other desks do not wait while the question is open.
    switch (state) {
    case CRowSnapshot::State::Changed:
        if (pOwner->MessageBox(
                "此记录已被其他用户修改。\r\n是否重新读取？", nullptr, MB_YESNO | MB_ICONQUESTION)
            == IDYES)
            reload();
        break;
    case CRowSnapshot::State::Missing:
        pOwner->MessageBox(m_strMissing);
        break;
    default:
        pOwner->MessageBox(error);
        break;
    }
    return 0;
}

void CEditedRecord::NameField(std::string_view field, std::string_view caption)
{
    if (!m_captions)
        m_captions = std::make_unique<CFieldDefList>();
    m_captions->Add(field, caption, 200);
}

std::string CEditedRecord::Failure(std::string_view error, std::string_view sql) const
{
    return DbErrorMessage(error, sql, Captions());
}

int CEditedRecord::Update(CWnd* pOwner, CDbConnection* pDb, CSqlUpdate& update)
{
    // The statement is tied to the remembered key, so Open or Remember must have run before.
    update.SetTable(m_strTable);
    update.AddCondition(m_key.Condition());
    const char* built = update.Build(pDb);
    if (!built) {
        pOwner->MessageBox(DbErrorMessage(update.m_strError, "update " + m_strTable, Captions()));
        return 0;
    }
    std::string sql = built;
    int affected = 0;
    if (!pDb || !pDb->Execute(sql, &affected)) {
        pOwner->MessageBox(DbErrorMessage(pDb ? pDb->m_strError : std::string(), sql, Captions()));
        return 0;
    }
    // The row was removed meanwhile: saying "saved" would be untrue.
    if (affected < 1) {
        pOwner->MessageBox(m_strMissing);
        return 0;
    }
    return 1;
}

// Returns 1 with rs open on the row, 0 when no row has the key, and -1 when the query failed and
// the message has been shown.
int OpenRowByKey(CWnd* pOwner, CDbConnection* pDb, CDbRecordset& rs, const std::string& table, int nKeyId)
{
    std::string sql = "select * from " + table + " where keyid=" + std::to_string(nKeyId);
    rs.m_pConnection = pDb ? pDb->m_pConnection : nullptr;
    if (!rs.Open(sql)) {
        pOwner->MessageBox(DbErrorMessage(rs.m_strError, sql));
        return -1;
    }
    return rs.IsEOF() ? 0 : 1;
}

int EditedRecordKey(CIniDocument& params)
{
    const char* key = params.GetString(".", "KeyId");
    if (!key || !*key)
        return 0;
    long long value = 0;
    // Checked as long long before narrowing to int: "42" gives 42, while "0", "abc" and
    // "2147483648" give -1. A missing or empty key gave 0 above.
    if (!text::ParseLong(key, value) || value < 1 || value > 0x7FFFFFFF)
        return -1;
    return int(value);
}

int SaveInTransaction(CWnd* pOwner, CDbConnection* pDb, const std::function<int()>& write)
{
    // Kept outside the block so that the message appears after the transaction has ended, not
    // while it is still open. When write returns anything but 1 nothing is shown here, so write
    // must report its own failure.
    std::string error;
    {
        CDbTransaction transaction(pDb);
        if (!transaction.IsActive()) {
            error = DbErrorMessage(pDb ? pDb->m_strError : std::string(), "begin transaction");
        } else {
            if (write() != 1)
                return 0;
            if (transaction.Commit() == 1)
                return 1;
            error = DbErrorMessage(pDb->m_strError, "commit");
        }
    }
    pOwner->MessageBox(error);
    return 0;
}
