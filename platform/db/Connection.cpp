/*
 * Opens an engine from a connection string and hands SQL, transaction, lock and copy calls on to
 * it, turning GBK statements and keys into UTF-8 on the way. A depth counter maps nested
 * transactions to savepoints and is checked against the engine's own state, since a transaction
 * can end without passing through this class. A serial raised by each successful Open lets holders
 * of prepared statements notice a reopen. The functions at the end read and build connection
 * strings and create a server database.
 */
#include "platform/db/Connection.h"
#include "platform/db/ColumnChange.h"
#include "platform/db/ConnectionStringText.h"

#include "platform/db/Engine.h"
#include "platform/db/ServerEngine.h"
#include "platform/db/SqlWords.h"
#include "platform/db/SqliteEngine.h"
#include "platform/text/Gbk.h"

namespace db {

namespace {

const char kClosedText[] = "对象关闭时，不允许操作。";

// Numbered by the depth before the nested begin: the second BeginTrans sets brindo_1, and a commit
// or rollback at depth 2 finds it again as depth - 1.
std::string SavepointName(int depth) { return "brindo_" + std::to_string(depth); }

} // namespace

Connection::~Connection()
{
    Close();
}

bool Connection::Open(std::string_view connectionString)
{
    // The old database is closed before the new string is even read, so a failed Open leaves the
    // connection closed, not on its former database.
    Close();
    ConnectionTarget target;
    if (!ParseConnectionString(connectionString, target, &m_strError))
        return false;
    std::shared_ptr<Engine> engine;
    if (target.server) {
        // A null entry table leaves engine empty, which the check after both branches turns into a
        // failure.
        if (const ServerEngineEntries* server = ServerEngine(m_strError))
            engine = server->open(target, m_strError);
    } else {
        if (TrimBlanks(target.dataSource).empty()) {
            m_strError = "连接字符串没有指定数据库文件 (Data Source)。";
            return false;
        }
        engine = OpenSqliteEngine(text::NativePath(TrimBlanks(target.dataSource)), m_strError);
    }
    if (!engine)
        return false;
    m_pEngine = std::move(engine);
    // Raised only on success and untouched by Close, so a user of the serial must also check
    // IsOpen to notice a plain close.
    ++m_nOpenSerial;
    m_nTransDepth = 0;
    return true;
}

void Connection::Close()
{
    if (!m_pEngine)
        return;
    // Record sets and commands still holding the engine see it closed and refuse to run.
    m_pEngine->Close();
    m_pEngine.reset();
    m_nTransDepth = 0;
}

bool Connection::Execute(std::string_view sql, long long* affected)
{
    if (affected)
        *affected = 0;
    if (!m_pEngine) {
        m_strError = kClosedText;
        return false;
    }
    std::string utf8;
    if (!text::GbkToUtf8(sql, utf8)) {
        m_strError = "SQL 语句含有无法识别的字符。";
        return false;
    }
    ColumnChange change;
    // Column changes are picked out before the engine sees the SQL. Alter passes its names
    // unquoted while Add passes them as written, and *affected stays 0 for both.
    if (ReadColumnChange(utf8, change)) {
        if (change.kind == ColumnChange::Kind::Alter)
            return m_pEngine->AlterColumn(Unquote(change.table), Unquote(change.column), change.type, m_strError);
        return m_pEngine->AddColumn(change.table, change.column, change.type, change.constraints, m_strError);
    }
    return m_pEngine->Execute(utf8, affected, m_strError);
}

void Connection::SetBusyTimeout(int ms)
{
    // With no engine open the value is dropped, not kept for a later Open, so it has to be set
    // after opening.
    if (m_pEngine)
        m_pEngine->SetBusyTimeout(ms);
}

void Connection::SetStatementTimeout(int ms)
{
    if (m_pEngine)
        m_pEngine->SetStatementTimeout(ms);
}

bool Connection::InTransaction() const
{
    return m_pEngine && m_pEngine->InTransaction();
}

bool Connection::BeginTrans()
{
    if (!m_pEngine) {
        m_strError = kClosedText;
        return false;
    }
    // A COMMIT sent through Execute, for example, ends the transaction without lowering the depth.
    // Starting again from 0 makes this call a real Begin instead of a savepoint with nothing
    // around it.
    if (!m_pEngine->InTransaction())
        m_nTransDepth = 0;
    // Three calls in a row give Begin, brindo_1 and brindo_2, and leave the depth at 3. A failure
    // leaves the depth as it was.
    if (!(m_nTransDepth == 0 ? m_pEngine->Begin(m_strError) : m_pEngine->Savepoint(SavepointName(m_nTransDepth), m_strError)))
        return false;
    ++m_nTransDepth;
    return true;
}

bool Connection::CheckOpenTransaction()
{
    if (!m_pEngine) {
        m_strError = kClosedText;
        return false;
    }
    // Both conditions are needed: the engine may have lost the transaction while the depth is
    // still above 0, or a BEGIN sent through Execute may have opened one that this class does not
    // count and so will not end.
    if (!m_pEngine->InTransaction() || m_nTransDepth == 0) {
        m_nTransDepth = 0;
        m_strError = "没有进行中的事务。";
        return false;
    }
    return true;
}

bool Connection::CommitTrans()
{
    if (!CheckOpenTransaction())
        return false;
    // At depth 3 this releases brindo_2 and the depth becomes 2; only the call at depth 1 commits
    // the work. If the engine refuses, the depth stays, so the caller can still roll back the same
    // level.
    if (!(m_nTransDepth == 1 ? m_pEngine->Commit(m_strError) : m_pEngine->Release(SavepointName(m_nTransDepth - 1), m_strError)))
        return false;
    --m_nTransDepth;
    return true;
}

bool Connection::RollbackTrans()
{
    if (!CheckOpenTransaction())
        return false;
    if (m_nTransDepth == 1) {
        if (!m_pEngine->Rollback(m_strError))
            return false;
    } else {
        std::string sp = SavepointName(m_nTransDepth - 1);
        // Rolling back to a savepoint undoes the work after it but keeps the savepoint itself, so
        // the Release below is needed to remove it before the depth drops.
        if (!m_pEngine->RollbackTo(sp, m_strError))
            return false;
        // A transaction a server link lost with it ends whole at its first rollback.
        if (!m_pEngine->InTransaction()) {
            m_nTransDepth = 0;
            return true;
        }
        if (!m_pEngine->Release(sp, m_strError))
            return false;
    }
    --m_nTransDepth;
    return true;
}

bool Connection::LockTableForKeys(const std::string& utf8Table)
{
    // The check comes first because it also proves that the engine pointer is set; the lock call
    // would otherwise go through null.
    return CheckOpenTransaction() && m_pEngine->LockTableForKeys(utf8Table, m_strError);
}

bool Connection::LockRow(const std::string& utf8Table, const std::string& utf8Column, long long key)
{
    Value v;
    v.cls = ClassInteger;
    v.i = key;
    return CheckOpenTransaction() && m_pEngine->LockRow(utf8Table, utf8Column, v, m_strError);
}

bool Connection::LockRowByText(const std::string& utf8Table, const std::string& utf8Column, std::string_view gbkKey)
{
    Value v;
    v.cls = ClassText;
    if (!text::GbkToUtf8(gbkKey, v.bytes)) {
        m_strError = "键值含有无法识别的字符。";
        return false;
    }
    return CheckOpenTransaction() && m_pEngine->LockRow(utf8Table, utf8Column, v, m_strError);
}

bool Connection::BackupTo(const std::string& path)
{
    // Preset so that a closed connection reports a failure reason. Once an engine is there the
    // reason restarts at None and goes to it by reference, and RestoreFrom follows the same steps.
    m_eCopyFailure = CopyFailure::Other;
    if (!m_pEngine) {
        m_strError = kClosedText;
        return false;
    }
    m_eCopyFailure = CopyFailure::None;
    return m_pEngine->BackupTo(text::NativePath(path), m_strError, m_eCopyFailure);
}

bool Connection::RestoreFrom(const std::string& path, const CopyProgress& progress)
{
    m_eCopyFailure = CopyFailure::Other;
    if (!m_pEngine) {
        m_strError = kClosedText;
        return false;
    }
    m_eCopyFailure = CopyFailure::None;
    return m_pEngine->RestoreFrom(text::NativePath(path), progress, m_strError, m_eCopyFailure);
}

bool ParseConnectionString(std::string_view connectionString, ConnectionTarget& target, std::string* error)
{
    target = ConnectionTarget();
    // Unknown keys are ignored, and when a key is repeated the last one wins: "Port=1;Port=2"
    // leaves port 2.
    for (auto& [written, value] : SplitConnectionString(connectionString)) {
        const std::string key = LowerAscii(written);
        if (key == "provider")
            target.provider = std::move(value);
        else if (key == "data source")
            target.dataSource = std::move(value);
        else if (key == "host")
            target.host = std::move(value);
        else if (key == "port")
            target.port = std::move(value);
        else if (key == "database")
            target.database = std::move(value);
        else if (key == "user id")
            target.user = std::move(value);
        else if (key == "password")
            target.password = std::move(value);
        else if (key == "ssl mode")
            target.sslMode = std::move(value);
        else if (key == "ssl root cert")
            target.sslRootCert = std::move(value);
    }
    std::string provider = LowerAscii(TrimBlanks(target.provider));
    target.server = provider == "postgresql";
    if (target.server && target.host.empty())
        target.host = target.dataSource;
    // An empty provider counts as a database file, as do the Jet name and "sqlite"; all three
    // leave target.server false, so Open takes the file branch. The target is already filled in
    // when this fails.
    if (!provider.empty() && !target.server && provider != "microsoft.jet.oledb.4.0" && provider != "sqlite") {
        if (error)
            *error = "不支持的数据提供程序 \"" + target.provider + "\"：本版本只能打开它自己的数据库文件或 PostgreSQL 数据库。";
        return false;
    }
    return true;
}

std::string ConnectionStringForFile(const std::string& gbkPath)
{
    // Quoting keeps a path with ";" in one piece: a;b.db is written as Data Source="a;b.db".
    return "Provider=SQLite;Data Source=" + QuoteConnectionValue(gbkPath);
}

bool CreateServerDatabase(const std::string& connectionString, const std::string& utf8Script, std::string& error)
{
    ConnectionTarget target;
    if (!ParseConnectionString(connectionString, target, &error))
        return false;
    if (!target.server) {
        error = "连接字符串没有指定数据库服务器 (Provider=PostgreSQL)。";
        return false;
    }
    const ServerEngineEntries* server = ServerEngine(error);
    return server && server->create(target, utf8Script, error);
}

} // namespace db
