/*
 * Builds the test data and takes the timings the list benchmarks share. A file database, and where
 * possible a server database, is created from the schema and filled by one SQL statement whose
 * values are computed from the key, so both engines hold the same customers and searches find the
 * same rows on each. Timings are milliseconds as a double, and a negative value means failure all
 * the way up to the comparison, which keeps the lowest time of each side. The list wrapper drives
 * the real query binder on a grid and can also write out the equivalent SELECT for a peer session.
 */
#include "bench/BenchSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/PageQuery.h"
#include "platform/text/Gbk.h"
#include "shared/db/DbConnection.h"
#include "tests/support/PgServer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace bench {

double Millis(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

std::string ReadAll(const std::string& path)
{
    // Binary mode keeps the bytes as they are. A file that can't be opened gives an empty string,
    // not an error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

CustomerBench::CustomerBench(int& argc, char** argv, int defaultRuns)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // progress shows while it runs
    // Qt picks its platform plugin while the application object is constructed, so this has to be
    // set before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    m_app = std::make_unique<QApplication>(argc, argv);
    // Read after QApplication is built, because Qt takes its own options out of argc and argv.
    rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : defaultRuns;
    // Each early return leaves m_bOk false, which is what Ok() reports.
    if (!MakeCustomerDatabase(rows, m_strDir, file, conn))
        return;
    sqlite3.emplace(PeerSession::Sqlite3(file));
    if (!sqlite3->IsOpen())
        return;
    std::string serverDb;
    // Having no server database is not a failure: psql stays empty and the file figures still
    // count. A server database without a working psql session is one.
    if (MakeServerCustomerDatabase(rows, serverDb, serverConn)) {
        psql.emplace(PeerSession::Psql(serverDb));
        if (!psql->IsOpen())
            return;
    } else {
        std::printf("no server figures: %s\n", PgServer::Shared()->Reason().c_str());
    }
    m_bOk = true;
}

CustomerBench::~CustomerBench()
{
    // This runs before the members are destroyed, so the connection may still have the file open;
    // POSIX allows removing it.
    if (!m_strDir.empty())
        std::filesystem::remove_all(m_strDir);
}

bool MakeCustomerDatabase(int rows, std::string& dir, std::string& file, CDbConnection& conn)
{
    dir = (std::filesystem::temp_directory_path() / "brindo-bench-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so dir then holds the real folder name. The caller
    // has it even if a later step fails, and can delete the folder.
    if (!mkdtemp(dir.data()))
        return false;
    file = dir + "/brindo.mdb";
    std::string error;
    if (!db::CreateDatabaseFile(file, ReadAll(std::string(BRINDO_SOURCE_DIR) + "/resources/schema.sql"), error)) {
        std::fprintf(stderr, "%s\n", text::ToUtf8Lenient(error).c_str());
        return false;
    }
    if (!conn.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file)) {
        std::fprintf(stderr, "%s\n", text::ToUtf8Lenient(conn.m_strError).c_str());
        return false;
    }
    return FillCustomers(conn, rows);
}

bool FillCustomers(CDbConnection& conn, int rows)
{
    auto start = std::chrono::steady_clock::now();
    // Key 51, for example: 51 % 50 = 1 and 51 / 50 = 1 give characters 20225 and 20481, 51 % 17 =
    // 0 picks the pair 20844, 21496, and the time is 2024-04-24 03:51:00. Days stop at 28, so
    // every month has a valid date.
    std::string fill = "with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(rows)
        + ") insert into CustomerData (KeyId, CustomerName, Contact, Handler, Phone, Mobile, Fax, FDLevel, "
          "ClassPath, IsProvider, LastTime) select i, 'Customer ' || i || ' ' || char(20224 + i % 50, 20480 + (i / 50) % 1000) "
          "|| case when i % 17 = 0 then char(20844, 21496) else char(21830, 34892) end, 'Contact ' || (i % 977), 'roded', '021-' || i, "
          "'139' || i, '021-9' || i, 'A', '/A/', 0, printf('2024-%02d-%02d %02d:%02d:%02d', 1 + i % 12, "
          "1 + i % 28, i % 24, i % 60, (i / 60) % 60) from n";
    // The indexes take keys in random order: a large cache while filling, the usual one after.
    conn.Execute("PRAGMA cache_size=-500000");
    const bool filled = conn.Execute(fill);
    // Set back before the result is looked at, so a failed fill doesn't leave the large cache on
    // the connection.
    conn.Execute("PRAGMA cache_size=-2000");
    if (!filled) {
        std::fprintf(stderr, "%s\n", text::ToUtf8Lenient(conn.m_strError).c_str());
        return false;
    }
    std::printf("%d customers written in %.0f ms\n", rows, Millis(start));
    return true;
}

bool MakeServerDatabase(std::string& database, CDbConnection& conn)
{
    PgServer* server = PgServer::Shared();
    std::string error;
    if (!server->CreateFromSchema(ReadAll(std::string(BRINDO_SOURCE_DIR) + "/resources/schema.sql"), database, error)) {
        std::fprintf(stderr, "%s\n", text::ToUtf8Lenient(error).c_str());
        return false;
    }
    if (!conn.Open(server->ConnectionString(database))) {
        std::fprintf(stderr, "%s\n", text::ToUtf8Lenient(conn.m_strError).c_str());
        return false;
    }
    return true;
}

bool MakeServerCustomerDatabase(int rows, std::string& database, CDbConnection& conn)
{
    if (!MakeServerDatabase(database, conn))
        return false;
    auto start = std::chrono::steady_clock::now();
    // The rows of FillCustomers, written in the server's own dialect past the data layer.
    const std::string fill = "insert into CustomerData (KeyId, CustomerName, Contact, Handler, Phone, Mobile, Fax, "
        "FDLevel, ClassPath, IsProvider, LastTime) select i, 'Customer ' || i || ' ' || chr(20224 + i % 50) || "
        "chr(20480 + (i / 50) % 1000) || case when i % 17 = 0 then chr(20844) || chr(21496) else chr(21830) || chr(34892) "
        "end, 'Contact ' || (i % 977), 'roded', "
        "'021-' || i, '139' || i, '021-9' || i, 'A', '/A/', 0, format('2024-%s-%s %s:%s:%s', "
        "lpad((1 + i % 12)::text, 2, '0'), lpad((1 + i % 28)::text, 2, '0'), lpad((i % 24)::text, 2, '0'), "
        "lpad((i % 60)::text, 2, '0'), lpad(((i / 60) % 60)::text, 2, '0')) from generate_series(1, "
        + std::to_string(rows) + ") as i; analyze";
    std::string error;
    // The closing analyze gives the planner statistics on the new rows before anything is timed;
    // the time printed below includes it.
    if (!PgServer::Shared()->ExecIn(database, fill, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    std::printf("%d customers written on the server in %.0f ms\n", rows, Millis(start));
    return true;
}

Best Interleaved(int runs, const std::function<double()>& ours, const std::function<double()>& peer)
{
    Best best;
    // A negative slot means no run yet: times of 12, 9 and 10 leave -1, then 12, 9 and 9.
    auto keep = [](double& slot, double ms) { slot = slot < 0 ? ms : std::min(slot, ms); };
    for (int i = 0; i < std::max(1, runs); ++i) {
        double a = ours();
        // Ours failing discards its earlier best, so Ratio() gives 0 instead of a figure from half
        // a comparison.
        if (a < 0)
            return Best { -1, best.peer };
        keep(best.ours, a);
        double b = peer();
        if (b < 0)
            return Best { best.ours, -1 };
        keep(best.peer, b);
    }
    return best;
}

// The first field must be the key, since FirstKey() reads column 0. Columns are set up last, once
// the grid is attached and the fields are known.
GridList::GridList(const char* table, const std::vector<std::pair<const char*, const char*>>& fields)
{
    host.CreateEx(0, nullptr, "bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600), nullptr, 0);
    grid.Create(CRect(0, 0, 780, 580), &host, 8001);
    grid.SetFixedColumnCount(1);
    grid.SetListMode(TRUE);
    grid.SetEditable(FALSE);
    query.SetTable(table);
    query.AttachGrid(&grid);
    for (const auto& [name, caption] : fields)
        query.AddField(name, caption);
    query.SetupColumns();
}

// Defined here because the header only declares db::PageQuery, and unique_ptr needs the complete
// type to delete it.
GridList::~GridList() = default;

double GridList::ReadRows(CDbConnection& conn, int page)
{
    // Kept between calls and rebuilt only when the connection changes, so repeated runs reuse one
    // object.
    if (!rowsOnly || rowsOnly->GetConnection() != conn.m_pConnection)
        rowsOnly = std::make_unique<db::PageQuery>(conn.m_pConnection);
    std::string fields;
    for (const std::string& f : query.m_arrFields)
        fields += (fields.empty() ? "" : ",") + f;
    rowsOnly->SetStatement(fields, query.m_strTable, query.m_arrConditions, query.m_strOrderBy);
    const long long size = query.m_nPageSize;
    auto start = std::chrono::steady_clock::now();
    // Pages count from 0: page 2 of 200 rows starts at offset 400. The product is long long
    // because size is.
    if (!rowsOnly->Load(db::PageQuery::From::Offset, page * size, static_cast<int>(size))) {
        std::fprintf(stderr, "rows read: %s\n", text::ToUtf8Lenient(rowsOnly->LastError()).c_str());
        return -1;
    }
    return Millis(start);
}

double GridList::Timed(const std::function<int()>& load)
{
    auto start = std::chrono::steady_clock::now();
    int result = load();
    double ms = Millis(start);
    // Only 1 is success; 0 and negative codes both become -1.
    if (result != 1) {
        std::fprintf(stderr, "page load %d: %s\n", result, text::ToUtf8Lenient(query.m_strError).c_str());
        return -1;
    }
    return ms;
}

double GridList::Load(CDbConnection& conn, int page)
{
    query.m_nPage = page;
    return Timed([&] { return query.LoadPage(&conn); });
}

double GridList::Next()
{
    // A turn that leaves no rows counts as failed, or an empty page would pass for a very fast
    // one. The -3 is just a code other than 1 for Timed.
    return Timed([&] { return query.NextPage() == 1 && Rows() > 0 ? 1 : -3; });
}

double GridList::Prev()
{
    return Timed([&] { return query.PrevPage() == 1 && Rows() > 0 ? 1 : -3; });
}

// Conditions are joined with "and" without brackets, so one containing "or" must bring its own.
// The tail needs its own leading space.
std::string GridList::PeerSelect(const std::string& extraCondition, const std::string& order,
                                 const std::string& tail) const
{
    std::string fields, where;
    for (const std::string& f : query.m_arrFields)
        fields += (fields.empty() ? "" : ",") + f;
    std::vector<std::string> conditions = query.m_arrConditions;
    if (!extraCondition.empty())
        conditions.push_back(extraCondition);
    for (size_t i = 0; i < conditions.size(); ++i)
        where += (i ? " and " : " where ") + conditions[i];
    // Converted as a whole, since the table, fields and conditions are in the program's encoding
    // and the peer reads UTF-8.
    return text::ToUtf8Lenient("select " + fields + " from " + query.m_strTable + where + " " + order + tail);
}

} // namespace bench
