#pragma once
// The definition lists' CSV import, one read-through of the file at a time: the records
// go into the table in one transaction on the engine, a savepoint each, so a failed record
// undoes only itself. It asks nothing while the transaction is open (other desks wait on
// its locks): a failed record is noted, and the view asks about it once the transaction
// has ended, then reads the file again, passing over the records it was told to.

#include "platform/db/Connection.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

class CFieldDefList;
class CWnd;

class CDataImport
{
public:
    struct Column
    {
        size_t column; // in the CSV record
        std::string name;
        int type;
    };
    struct Failure
    {
        long long record; // from 1, the heading not counted
        std::string why;
        bool openQuote; // the record ran to the end of the file: nothing is left to go on with
    };
    // One read-through: what it is told, then what it found.
    struct Pass
    {
        long long stopAt = LLONG_MAX; // the first record not read
        std::vector<long long> skip; // records passed over unread, ascending
        bool opened = false; // false: `aborted` says why nothing began
        int imported = 0;
        long long read = 0; // records handled; the rest were left by a stop
        std::vector<Failure> failures; // in file order
        bool stopped = false; // Cancel, a close request or the view gone
        std::string aborted; // the transaction was lost: nothing of this pass stays
    };

    // The engine is held here: the frame that owns the connection object may be gone when
    // the queue has closed it.
    CDataImport(std::string path, std::string table, const CFieldDefList* targets, std::vector<Column> columns,
                std::shared_ptr<db::Connection> engine);

    // Reads the file under a progress window over `owner`. The pass' transaction stays
    // open unless it was aborted or never opened; Commit or Rollback ends it.
    void Read(CWnd* owner, Pass& pass);
    // Keeps the pass' records; false (nothing kept, `aborted` saying why) otherwise.
    bool Commit(Pass& pass);
    void Rollback();

private:
    bool ReadRecord(const std::vector<std::string>& fields, class CDbRecordset& rs, std::string& failure);

    std::string m_strPath;
    std::string m_strSourceSql;
    const CFieldDefList* m_pTargets;
    std::vector<Column> m_columns;
    std::shared_ptr<db::Connection> m_pEngine;
};
