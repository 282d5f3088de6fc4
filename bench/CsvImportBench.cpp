// Imports a generated 100,000-row customer CSV through CCsvImporter and the same file
// through .import in a sqlite3 session into the same schema, and prints the ratio; then
// the same import into a database on a PostgreSQL server of the benchmark's own, beside
// \copy of the file in a psql session. The peers' sessions are open before their clock
// starts, as our connection is.
// Usage: bench_csv_import [rows] [runs]
#include "platform/db/Connection.h"
#include "bench/BenchSupport.h"
#include "bench/PeerSession.h"
#include "platform/text/Gbk.h"
#include "shared/db/CsvImporter.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbFunctions.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/FieldDefList.h"
#include "tests/support/PgServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// One CSV line per customer, every column of CustomerData in table order.
void WriteCsv(const std::string& path, const std::vector<std::string>& columns, int rows)
{
    std::ofstream out(path, std::ios::binary);
    for (size_t i = 0; i < columns.size(); ++i)
        out << columns[i] << (i + 1 < columns.size() ? "," : "\r\n");
    const char* cities[] = {"上海", "北京", "广州", "深圳", "杭州"};
    for (int r = 1; r <= rows; ++r) {
        std::string n = std::to_string(r);
        std::string city = cities[r % 5];
        out << n << ",\"" << city << "贸易有限公司" << n << "\",\"" << city << "市中山路" << n << "号\",200000,"
            << "\"张三\",021-5555" << n << ",1390000" << n << ",021-6666" << n << ",\"" << city << "\",\"" << city
            << "\",http://example.com/" << n << ",c" << n << "@example.com,roded,\"展会\",\"A\",\"备注, 含逗号 \"\"引号\"\"\","
            << "0,0,0,\"未分类/\",\"直接客户\",2024-01-01 10:00:00,2024-06-30 18:30:00\r\n";
    }
}

} // namespace

int main(int argc, char** argv)
{
    int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    int runs = argc > 2 ? std::max(std::atoi(argv[2]), 1) : 3;
    std::string dir = (std::filesystem::temp_directory_path() / "brindo-bench-XXXXXX").string();
    if (!mkdtemp(dir.data()))
        return 1;
    const std::string schema = bench::ReadAll(std::string(BRINDO_SOURCE_DIR) + "/resources/schema.sql");
    const std::string csv = dir + "/customers.csv";

    // Both sides take the best of several runs, alternating, each into a fresh database,
    // so a busy machine disturbs the ratio as little as it can.
    double ours = 1e9, theirs = 1e9;
    int imported = 0, rc = 0;
    std::string lastError;
    for (int run = 0; run < runs; ++run) {
        const std::string dbA = dir + "/ours" + std::to_string(run) + ".mdb";
        const std::string dbB = dir + "/sqlite3" + std::to_string(run) + ".mdb";
        std::string error;
        if (!db::CreateDatabaseFile(dbA, schema, error) || !db::CreateDatabaseFile(dbB, schema, error)) {
            std::fprintf(stderr, "%s\n", text::ToUtf8Lenient(error).c_str());
            return 1;
        }
        CDbConnection conn;
        if (!conn.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dbA)) {
            std::fprintf(stderr, "%s\n", text::ToUtf8Lenient(conn.m_strError).c_str());
            return 1;
        }
        // The field types come from the table, as the customer import's definitions do.
        CFieldDefList defs;
        std::vector<std::string> columns;
        {
            CDbRecordset rs(&conn);
            rs.Open("select * from CustomerData");
            for (int i = 0; i < rs.GetFieldCount(); ++i) {
                columns.push_back(rs.GetFieldName(i));
                defs.Add(columns.back(), columns.back(), rs.GetFieldType(i));
            }
        }
        if (run == 0)
            WriteCsv(csv, columns, rows);

        CCsvImporter importer;
        importer.SetConnection(&conn);
        importer.m_pFieldDefs = &defs;
        auto t0 = std::chrono::steady_clock::now();
        imported = importer.Import(csv, "CustomerData", &columns);
        ours = std::min(ours, Seconds(t0));
        lastError = importer.m_strError;
        conn.Close();

        bench::PeerSession sqlite3 = bench::PeerSession::Sqlite3(dbB, true);
        const double ms = sqlite3.Time(".import --csv --skip 1 '" + csv + "' CustomerData");
        rc = ms < 0;
        if (ms >= 0)
            theirs = std::min(theirs, ms / 1000.0);
    }

    std::printf("rows in file:            %d (best of %d runs)\n", rows, runs);
    std::printf("CCsvImporter:            %d rows in %.3f s\n", imported, ours);
    std::printf("sqlite3 .import:         %s in %.3f s\n", rc ? "failed" : "done", theirs);
    std::printf("ratio (ours / sqlite3):  %.2f\n", theirs > 0 ? ours / theirs : 0.0);
    if (imported != rows)
        std::printf("last error: %s\n", text::ToUtf8Lenient(lastError).c_str());
    bool ok = imported == rows && rc == 0;

    // The same file into fresh server databases, ours and psql's \copy in turn.
    if (!PgServer::Shared()->IsUp()) {
        std::printf("no server figures: %s\n", PgServer::Shared()->Reason().c_str());
    } else {
        double serverOurs = 1e9, serverTheirs = 1e9;
        int serverImported = 0;
        double copied = 0;
        for (int run = 0; run < runs; ++run) {
            std::string name;
            CDbConnection conn;
            if (!bench::MakeServerDatabase(name, conn))
                return 1;
            std::vector<std::string> columns;
            CFieldDefList defs;
            {
                CDbRecordset rs(&conn);
                rs.Open("select * from CustomerData");
                for (int i = 0; i < rs.GetFieldCount(); ++i) {
                    columns.push_back(rs.GetFieldName(i));
                    defs.Add(columns.back(), columns.back(), rs.GetFieldType(i));
                }
            }
            CCsvImporter importer;
            importer.SetConnection(&conn);
            importer.m_pFieldDefs = &defs;
            auto t0 = std::chrono::steady_clock::now();
            serverImported = importer.Import(csv, "CustomerData", &columns);
            serverOurs = std::min(serverOurs, Seconds(t0));
            lastError = importer.m_strError;
            conn.Close();

            std::string peer;
            CDbConnection peerConn;
            if (!bench::MakeServerDatabase(peer, peerConn))
                return 1;
            peerConn.Close();
            bench::PeerSession psql = bench::PeerSession::Psql(peer);
            copied = psql.Time("\\copy CustomerData from '" + csv + "' with (format csv, header true, encoding 'GB18030')");
            if (copied >= 0)
                serverTheirs = std::min(serverTheirs, copied / 1000.0);
        }
        std::printf("on the server:\n");
        std::printf("CCsvImporter:            %d rows in %.3f s\n", serverImported, serverOurs);
        std::printf("psql \\copy:              %s in %.3f s\n", copied >= 0 ? "done" : "failed", serverTheirs);
        std::printf("ratio (ours / psql):     %.2f\n", serverTheirs > 0 ? serverOurs / serverTheirs : 0.0);
        if (serverImported != rows)
            std::printf("last error: %s\n", text::ToUtf8Lenient(lastError).c_str());
        ok = ok && serverImported == rows && copied >= 0;
    }
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
