#pragma once
// What the benchmarks share: a customer table of a given size, the sqlite3 command as the
// peer, and timing ours and the peer's turn about (the machine is shared, so each side's
// best of several runs is compared).

#include <chrono>
#include <functional>
#include <string>

#include "platform/win/GridCtrl.h"
#include "shared/lists/GridQuery.h"

#include <utility>
#include <vector>

class CDbConnection;

namespace bench {

double Millis(std::chrono::steady_clock::time_point from);
std::string ReadAll(const std::string& path);

// A fresh database from resources/schema.sql in a new temporary folder, with `rows`
// customers (LastTime spread over a year, names, contacts and phones all distinct enough
// for contains-searches to find a few); false with a message on stderr.
bool MakeCustomerDatabase(int rows, std::string& dir, std::string& file, CDbConnection& conn);

// Adds customers 1 ... rows to an open database; false with a message on stderr.
bool FillCustomers(CDbConnection& conn, int rows);

// Runs the sqlite3 command read-only on the file with the statement, output discarded;
// milliseconds from spawn to exit, or -1 when it could not run.
double RunSqlite3(const std::string& file, const std::string& sql);

// The same customers in a fresh database on a PostgreSQL server of the benchmark's own
// (tests/support/PgServer.h: a private server with fsync off, on a Unix socket), opened
// on conn through the data layer; its name in database. False with a message on stderr.
bool MakeServerCustomerDatabase(int rows, std::string& database, CDbConnection& conn);
// A fresh server database with the delivered schema and nothing else.
bool MakeServerDatabase(std::string& database, CDbConnection& conn);
// Runs psql on the server database with the statement (UTF-8), output discarded;
// milliseconds from spawn to exit, or -1 when it failed.
double RunPsql(const std::string& database, const std::string& sql);

struct Best
{
    double ours = -1;
    double peer = -1;
    double Ratio() const { return ours >= 0 && peer > 0 ? ours / peer : 0.0; }
};

// Runs ours, then the peer, `runs` times in turn; each returns milliseconds (negative: it
// failed, and the comparison stops there with that side left at -1).
Best Interleaved(int runs, const std::function<double()>& ours, const std::function<double()>& peer);

// A list as the views show it: the grid query binder on an offscreen grid (a QApplication
// must exist).
class GridList
{
public:
    GridList(const char* table, const std::vector<std::pair<const char*, const char*>>& fields);
    CGridQuery query;
    // Loads the page; milliseconds, or -1 with the error on stderr.
    double Load(CDbConnection& conn, int page);
    // The statement the peer runs for the page: the list's own with limit and offset.
    std::string PeerStatement(int page) const;
    int Rows() const { return grid.GetRowCount() - 1; }
    std::string FirstKey() const { return grid.GetItemText(1, 0); }

private:
    CWnd host;
    CGridCtrl grid;
};

} // namespace bench
