#pragma once
// One prepared engine statement with its release on every exit. Inside the engine layer
// only: the system's code never sees it.

#include "platform/db/Engine.h"

#include <sqlite3.h>

#include <string>

namespace db {

class SqliteStatement
{
public:
    SqliteStatement() = default;
    ~SqliteStatement() { Finalize(); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Prepares exactly one statement: text after it other than blanks, ";" and comments is
    // refused, so a value pasted into SQL can never start a second statement.
    bool Prepare(sqlite3* db, const std::string& utf8, std::string& error);
    void Finalize();

    sqlite3_stmt* Get() const { return m_pStmt; }
    explicit operator bool() const { return m_pStmt != nullptr; }

private:
    sqlite3_stmt* m_pStmt = nullptr;
};

// The last failure on db as the user reads it (DescribeEngineError), in GBK.
std::string EngineMessage(sqlite3* db);

// Text stored by the engine to the program's GBK; false when it does not convert.
bool StoredTextToGbk(const unsigned char* utf8, int bytes, std::string& gbk);

} // namespace db
