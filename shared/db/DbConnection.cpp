/*
 * Passes each database call on to one shared db::Connection and turns its outcome into 1 or 0,
 * copying the engine's text to m_strError on failure. The first Open makes that object; the calls
 * after it test only that it exists, not m_nState, so before any Open they fail with a fixed text,
 * and after Close they still reach the engine object, which answers for itself. Success does not
 * clear m_strError, so its text means something only after a 0.
 */
#include "shared/db/DbConnection.h"

#include "platform/db/BackupFile.h"
#include "platform/db/Connection.h"
#include "platform/db/SchemaIndexes.h"
#include "shared/db/RowSnapshot.h"
#include "shared/settings/TraceLog.h"

#include <climits>

CDbConnection::CDbConnection() = default;

CDbConnection::~CDbConnection()
{
    // Close acts on the shared engine object, so with this flag set, record sets still holding it
    // find their connection closed.
    if (m_nCloseOnDestroy)
        Close();
    // Otherwise only this reference goes; the engine closes with the last record set.
}

int CDbConnection::Open(std::string_view connectionString)
{
    // Stored before any check, so it is the last string tried, even when the open is refused or
    // fails.
    m_strConnect.assign(connectionString);
    // True only for the first Open. Later ones reuse the same object, so record sets that took the
    // pointer earlier keep sharing this connection.
    if (m_nState == -1) {
        m_pConnection = std::make_shared<db::Connection>();
        m_nState = 0;
    }
    if (m_pConnection->IsOpen()) {
        m_strError = "对象打开时，不允许操作。";
        return 0;
    }
    if (!m_pConnection->Open(connectionString)) {
        m_strError = m_pConnection->LastError();
        if (m_nTrace) {
            theTraceLog.Write(m_strError.c_str());
            theTraceLog.Write("\r\n");
        }
        return 0;
    }
    m_nState = 1;
    // A database made by an earlier version gets the indexes the lists page along. A desk
    // that may not make them (a server role without the right) works on without them.
    if (!db::UpdateSchemaIndexes(m_pConnection, db::SchemaScript()))
        theTraceLog.Write(("数据库的索引没有更新: " + m_pConnection->LastError() + "\r\n").c_str());
    return 1;
}

int CDbConnection::Close()
{
    // The engine object is closed but kept, which lets Open be called again. With nothing open
    // this does nothing and still returns 1.
    if (m_pConnection && m_pConnection->IsOpen()) {
        m_pConnection->Close();
        m_nState = 0;
    }
    return 1;
}

int CDbConnection::Execute(std::string_view sql, int* affected, int options)
{
    (void)options;
    if (!m_pConnection) {
        m_strError = "Connection Not open!\r\n";
        return 0;
    }
    long long count = 0;
    if (!m_pConnection->Execute(sql, &count)) {
        m_strError = m_pConnection->LastError();
        return 0;
    }
    // The engine counts in 64 bits: 3000000000 rows are reported as 2147483647 instead of wrapping
    // to a negative number. On failure the caller's variable is left untouched.
    if (affected)
        *affected = count > INT_MAX ? INT_MAX : static_cast<int>(count);
    return 1;
}

// No depth is counted here; nesting is left to the engine object, so each begin that returned 1
// needs its own CommitTrans or RollbackTrans.
int CDbConnection::BeginTrans()
{
    if (!m_pConnection) {
        m_strError = "Connection Not open!\r\n";
        return 0;
    }
    if (!m_pConnection->BeginTrans()) {
        m_strError = m_pConnection->LastError();
        return 0;
    }
    return 1;
}

int CDbConnection::CommitTrans()
{
    if (!m_pConnection) {
        m_strError = "Connection Not open!\r\n";
        return 0;
    }
    if (!m_pConnection->CommitTrans()) {
        m_strError = m_pConnection->LastError();
        return 0;
    }
    return 1;
}

int CDbConnection::RollbackTrans()
{
    if (!m_pConnection) {
        m_strError = "Connection Not open!\r\n";
        return 0;
    }
    // A rollback that fails puts its own text over the failure that led to it, so a caller who
    // reports the first one copies m_strError beforehand.
    if (!m_pConnection->RollbackTrans()) {
        m_strError = m_pConnection->LastError();
        return 0;
    }
    return 1;
}

int CDbConnection::BackupTo(const std::string& path)
{
    if (!m_pConnection) {
        m_strError = "Connection Not open!\r\n";
        return 0;
    }
    if (!m_pConnection->BackupTo(path)) {
        m_strError = m_pConnection->LastError();
        return 0;
    }
    return 1;
}

int CDbConnection::RestoreFrom(const std::string& path, const std::function<bool(long long, long long)>& progress)
{
    if (!m_pConnection) {
        m_strError = "Connection Not open!\r\n";
        return 0;
    }
    if (!m_pConnection->RestoreFrom(path, progress)) {
        m_strError = m_pConnection->LastError();
        return 0;
    }
    return 1;
}

int CDbConnection::LockTableForKeys(const std::string& table)
{
    if (!m_pConnection) {
        m_strError = "Connection Not open!\r\n";
        return 0;
    }
    if (!m_pConnection->LockTableForKeys(table)) {
        m_strError = m_pConnection->LastError();
        return 0;
    }
    return 1;
}

int CDbConnection::LockRow(const std::string& table, const RowKey& key)
{
    if (!m_pConnection) {
        m_strError = "Connection Not open!\r\n";
        return 0;
    }
    // isText decides which half of the key is used, text or number; the other is not looked at.
    if (!(key.isText ? m_pConnection->LockRowByText(table, key.column, key.text)
                     : m_pConnection->LockRow(table, key.column, key.number))) {
        m_strError = m_pConnection->LastError();
        return 0;
    }
    return 1;
}
