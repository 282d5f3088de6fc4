#pragma once
// What the benchmarks share: a customer table of a given size on the file and on a server,
// and timing ours and the peer's turn about (the machine is shared, so each side's
// best of several runs is compared).

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "bench/PeerSession.h"
#include "platform/win/GridCtrl.h"
#include "shared/db/DbConnection.h"
#include "shared/lists/GridQuery.h"

#include <QApplication>

#include <optional>
#include <utility>
#include <vector>

namespace db {
class PageQuery;
}

namespace bench {

double Millis(std::chrono::steady_clock::time_point from);
std::string ReadAll(const std::string& path);

// A fresh database from resources/schema.sql in a new temporary folder, with `rows`
// customers (LastTime spread over a year, names, contacts and phones all distinct enough
// for contains-searches to find a few; each name ends in a pair of Chinese characters
// picked by the key modulo 50 and the key's fiftieth modulo 1,000, so that 20 customers
// share a pair, then "公司" for every 17th key, else "商行"); false with a message on stderr.
bool MakeCustomerDatabase(int rows, std::string& dir, std::string& file, CDbConnection& conn);

// Adds customers 1 ... rows to an open database; false with a message on stderr.
bool FillCustomers(CDbConnection& conn, int rows);

// The same customers in a fresh database on a PostgreSQL server of the benchmark's own
// (tests/support/PgServer.h: a private server with fsync off, on a Unix socket), opened
// on conn through the data layer; its name in database. False with a message on stderr.
bool MakeServerCustomerDatabase(int rows, std::string& database, CDbConnection& conn);
// A fresh server database with the delivered schema and nothing else.
bool MakeServerDatabase(std::string& database, CDbConnection& conn);

// What a list benchmark starts from: the offscreen application, its arguments ([rows]
// [runs]: 1,000,000 rows by default), the customers in a file with a sqlite3 session on it,
// and on a server of the benchmark's own with a psql session when a server can be had
// (else it says so, and there are no server figures). The file's folder goes at the end.
class CustomerBench
{
    std::unique_ptr<QApplication> m_app; // made first, gone last

public:
    CustomerBench(int& argc, char** argv, int defaultRuns);
    ~CustomerBench();
    // False when a database or a peer's session could not be made (the reason on stderr).
    bool Ok() const { return m_bOk; }

    int rows = 0;
    int runs = 0;
    std::string file;
    CDbConnection conn;
    std::optional<PeerSession> sqlite3;
    CDbConnection serverConn;
    std::optional<PeerSession> psql; // none: no server figures

private:
    std::string m_strDir;
    bool m_bOk = false;
};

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
    ~GridList();
    CGridQuery query;
    // Loads the page by number; milliseconds, or -1 with the error on stderr.
    double Load(CDbConnection& conn, int page);
    // 下页 and 上页 from the page shown; milliseconds, or -1 with the error on stderr.
    double Next();
    double Prev();
    // The page's rows read into their texts by the list's page statement, without showing
    // them: the span psql's \timing covers (it stops before printing). Milliseconds, or -1.
    double ReadRows(CDbConnection& conn, int page);
    // The statement the peer runs for a page (UTF-8): the list's columns and conditions,
    // one more condition when given, the order as the binder reads it (ending with the
    // key), then the tail (" limit 200 offset N").
    std::string PeerSelect(const std::string& extraCondition, const std::string& order, const std::string& tail) const;
    int Rows() const { return grid.GetRowCount() - 1; }
    std::string FirstKey() const { return grid.GetItemText(1, 0); }

private:
    double Timed(const std::function<int()>& load);
    CWnd host;
    CGridCtrl grid;
    std::unique_ptr<db::PageQuery> rowsOnly;
};

} // namespace bench
