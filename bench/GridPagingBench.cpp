// Pages of a 1,000,000-row customer table through the grid query binder on an offscreen
// grid (page 0 and page 4,999 in every order the lists use), side by side with the sqlite3
// command running the same select with "limit 200 offset N"; then the same on a PostgreSQL
// server of the benchmark's own, beside psql. Ours and the peer run in turn and each
// side's best of the runs is shown, since the machine may be busy.
// Usage: bench_grid_paging [rows] [runs]
#include "bench/BenchSupport.h"
#include "shared/db/DbConnection.h"
#include "tests/support/PgServer.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // progress shows while it runs
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::string dir, file;
    CDbConnection conn;
    if (!bench::MakeCustomerDatabase(rows, dir, file, conn))
        return 1;
    std::string serverDb;
    CDbConnection serverConn;
    const bool onServer = bench::MakeServerCustomerDatabase(rows, serverDb, serverConn);
    if (!onServer)
        std::printf("no server figures: %s\n", PgServer::Shared()->Reason().c_str());

    // The customer list's columns; its statements as the views build them.
    bench::GridList list("CustomerData", { { "KEYID", "编号" }, { "CustomerName", "客户名称" }, { "Contact", "联系人" },
                                           { "Handler", "经理人" }, { "Phone", "电话" }, { "Mobile", "手机号码" },
                                           { "Fax", "传真" }, { "FDLevel", "等级" } });
    struct Order
    {
        const char* condition; // null: all records
        const char* orderBy;
    };
    const Order orders[] = {
        { nullptr, " order by LastTime desc " },        // customer list, all records
        { " IsProvider<1 ", " order by LastTime desc " }, // customer list as the menu opens it
        { " Handler='roded' ", " order by LastTime desc " }, // one handler's customers
        { nullptr, " order by keyid desc" },              // the other lists
        { nullptr, " order by KeyId" },
    };
    const int lastPage = (rows - 1) / list.query.m_nPageSize;
    const int pages[] = { 0, std::min(4999, lastPage) };
    double worst = 0, worstServer = 0;
    for (const Order& order : orders) {
        list.query.m_arrConditions.clear();
        if (order.condition)
            list.query.AddCondition(order.condition);
        list.query.SetOrderBy(order.orderBy);
        std::printf("\n%s\n", list.query.BuildSQL());
        for (int page : pages) {
            const std::string peerSql = list.PeerStatement(page);
            bench::Best best = bench::Interleaved(
                runs, [&] { return list.Load(conn, page); }, [&] { return bench::RunSqlite3(file, peerSql); });
            if (best.ours < 0 || best.peer < 0)
                return 1;
            worst = std::max(worst, best.Ratio());
            std::printf("page %5d: LoadPage %8.1f ms (%d rows, first key %s) | sqlite3 %8.1f ms | ratio %.2f\n", page,
                        best.ours, list.Rows(), list.FirstKey().c_str(), best.peer, best.Ratio());
            if (!onServer)
                continue;
            best = bench::Interleaved(
                runs, [&] { return list.Load(serverConn, page); }, [&] { return bench::RunPsql(serverDb, peerSql); });
            if (best.ours < 0 || best.peer < 0)
                return 1;
            worstServer = std::max(worstServer, best.Ratio());
            std::printf("    server: LoadPage %8.1f ms (%d rows, first key %s) | psql    %8.1f ms | ratio %.2f\n",
                        best.ours, list.Rows(), list.FirstKey().c_str(), best.peer, best.Ratio());
        }
    }
    std::printf("\nbest of %d runs each, ours and sqlite3 in turn; largest ratio %.2f\n", runs, worst);
    if (onServer)
        std::printf("on the server, ours and psql in turn; largest ratio %.2f\n", worstServer);
    std::filesystem::remove_all(dir);
    return 0;
}
