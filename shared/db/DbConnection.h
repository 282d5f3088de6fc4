#pragma once
// The one database connection of the program. The main frame owns it and hands a pointer
// to every view, dialog and plug-in; plug-ins work on the same object through
// libbrindo.so, so there is one declaration and one copy of its code in the process.
// Functions return 1 on success and 0 on failure, keeping the failure's text in m_strError.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace db {
class Connection;
}
struct RowKey;

class CDbConnection
{
public:
    CDbConnection();
    virtual ~CDbConnection();
    CDbConnection(const CDbConnection&) = delete;
    CDbConnection& operator=(const CDbConnection&) = delete;

    int Open(std::string_view connectionString);
    int Close();
    // options: the command kind callers pass (1, a text command); kept for their sake.
    int Execute(std::string_view sql, int* affected = nullptr, int options = 1);

    // Whole-database copies while the connection stays open (the engine's online backup):
    // a backup never replaces an existing file and is readable by its owner only; a
    // restore replaces the open database whole from a database file, or leaves it as it was.
    int BackupTo(const std::string& path);
    // progress: rows done of total (in units of the restore's own), false to stop it while
    // nothing has changed yet.
    int RestoreFrom(const std::string& path, const std::function<bool(long long, long long)>& progress = {});

    // All-or-nothing groups of writes; nested calls nest.
    int BeginTrans();
    int CommitTrans();
    int RollbackTrans();

    // Inside a transaction only: hold a table against other desks' inserts (before a key
    // is taken as largest + 1), or one row against their changes (before a save compares
    // it with what was loaded).
    int LockTableForKeys(const std::string& table);
    int LockRow(const std::string& table, const RowKey& key);

    // Fields in this order; record sets take m_pConnection before they open.
    std::shared_ptr<db::Connection> m_pConnection; // empty until the first Open
    int m_nState = -1; // -1 no engine object yet, 0 closed, 1 open
    std::string m_strConnect;
    std::string m_strError;
    int m_nTrace = 0; // nonzero: failures of Open also go to the trace log
    int m_nCloseOnDestroy = 0;
};
