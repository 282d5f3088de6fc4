// Pages of a 1,000,000-row customer table through the grid query binder on an offscreen
// grid, in every order the lists use: page 0, page 4,999 named by number, and page 4,999
// reached by NextPage (下页) from page 4,998; beside the same rows read by the peer in one open
// session (sqlite3 with .timer on, psql with \timing): with limit and offset for the first
// two, from where page 4,998 ended for the third; and page 0 timed to its rows read without
// showing them, the span psql's \timing covers. Then the same on a PostgreSQL server of the
// benchmark's own. Ours and the peer run in turn; each side's best of the runs is shown.
// Usage: bench_grid_paging [rows] [runs]
#include "bench/BenchSupport.h"
#include "bench/PeerSession.h"
#include "platform/text/Gbk.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbRecordset.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

struct Order
{
    const char* condition; // null: all records
    const char* orderBy; // as the views write it
    const char* order; // as the binder reads it, ending with the key
    bool byTime; // LastTime, then KeyId; else KeyId alone
    bool descending;
};

// The peer's seek past the last row of the page shown, as the binder's 下页 reads.
std::string SeekAfterLastRow(const Order& order, bench::GridList& list, CDbConnection& conn)
{
    const std::string key = list.query.GetCellText(list.Rows(), "KEYID");
    const char* op = order.descending ? "<" : ">";
    if (!order.byTime)
        return std::string("KeyId") + op + key;
    CDbRecordset rs(&conn);
    rs.Open("select LastTime from CustomerData where KeyId=" + key);
    const char* time = rs.GetFieldStringAt(0);
    return std::string("(LastTime, KeyId)") + op + "('" + (time ? time : "") + "', " + key + ")";
}

struct Worst
{
    double named = 0, next = 0, read = 0;
};

// Work under a millisecond runs this many times at least: its best then settles, where
// five runs of a tenth of a millisecond each still stray with the machine's other work, and
// fifty still did on a shared virtual machine whose neighbours come and go.
constexpr int kQuickRuns = 200;

bool Measure(const char* engine, const Order& order, bench::GridList& list, CDbConnection& conn,
             bench::PeerSession& peer, int runs, int lastPage, Worst& worst)
{
    const long long size = list.query.m_nPageSize;
    for (int page : { 0, lastPage }) {
        const std::string sql = list.PeerSelect("", order.order, " limit " + std::to_string(size) + " offset "
                                                    + std::to_string(page * size));
        const int times = page == 0 ? std::max(runs, kQuickRuns) : runs;
        bench::Best best = bench::Interleaved(times, [&] { return list.Load(conn, page); }, [&] { return peer.Time(sql); });
        if (best.ours < 0 || best.peer < 0)
            return false;
        worst.named = std::max(worst.named, best.Ratio());
        std::printf("%-6s page %4d by number:    ours %8.2f ms (%d rows, first key %s) | peer %8.2f ms | ratio %.2f\n",
                    engine, page, best.ours, list.Rows(), list.FirstKey().c_str(), best.peer, best.Ratio());
        if (page != 0)
            continue;
        // The same page up to its rows read, as the peer's timer counts.
        best = bench::Interleaved(times, [&] { return list.ReadRows(conn, page); }, [&] { return peer.Time(sql); });
        if (best.ours < 0 || best.peer < 0)
            return false;
        worst.read = std::max(worst.read, best.Ratio());
        std::printf("%-6s page %4d, rows read:   ours %8.2f ms                              | peer %8.2f ms | ratio %.2f\n",
                    engine, page, best.ours, best.peer, best.Ratio());
    }
    // Page lastPage again from page lastPage - 1: 上页 (untimed) before each timed 下页.
    if (list.Prev() < 0)
        return false;
    const std::string sql = list.PeerSelect(SeekAfterLastRow(order, list, conn), order.order,
                                            " limit " + std::to_string(size));
    auto next = [&] {
        const double ms = list.Next();
        return ms < 0 || list.Prev() < 0 ? -1 : ms;
    };
    bench::Best best = bench::Interleaved(std::max(runs, kQuickRuns), next, [&] { return peer.Time(sql); });
    if (best.ours < 0 || best.peer < 0 || list.Next() < 0)
        return false;
    worst.next = std::max(worst.next, best.Ratio());
    std::printf("%-6s page %4d by NextPage:    ours %8.2f ms (%d rows, first key %s) | peer %8.2f ms | ratio %.2f\n",
                engine, lastPage, best.ours, list.Rows(), list.FirstKey().c_str(), best.peer, best.Ratio());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    bench::CustomerBench start(argc, argv, 5);
    if (!start.Ok())
        return 1;
    const int rows = start.rows, runs = start.runs;
    CDbConnection& conn = start.conn;
    CDbConnection& serverConn = start.serverConn;
    bench::PeerSession& sqlite3 = *start.sqlite3;
    std::optional<bench::PeerSession>& psql = start.psql;

    // The customer list's columns; its orders and conditions as the views build them.
    bench::GridList list("CustomerData", { { "KEYID", "编号" }, { "CustomerName", "客户名称" }, { "Contact", "联系人" },
                                           { "Handler", "经理人" }, { "Phone", "电话" }, { "Mobile", "手机号码" },
                                           { "Fax", "传真" }, { "FDLevel", "等级" } });
    const Order orders[] = {
        { nullptr, " order by LastTime desc ", "order by LastTime desc nulls last, KeyId desc", true, true }, // all records
        { " IsProvider<1 ", " order by LastTime desc ", "order by LastTime desc nulls last, KeyId desc", true, true }, // the menu's
        { " Handler='roded' ", " order by LastTime desc ", "order by LastTime desc nulls last, KeyId desc", true, true },
        { nullptr, " order by keyid desc", "order by keyid desc", false, true }, // the other lists
        { nullptr, " order by KeyId", "order by KeyId", false, false },
    };
    const int lastPage = std::max(1, std::min(4999, (rows - 1) / list.query.m_nPageSize));
    Worst file0, server;
    for (const Order& order : orders) {
        list.query.m_arrConditions.clear();
        if (order.condition)
            list.query.AddCondition(order.condition);
        list.query.SetOrderBy(order.orderBy);
        std::printf("\n%s\n", list.query.BuildSQL());
        if (!Measure("file", order, list, conn, sqlite3, runs, lastPage, file0))
            return 1;
        if (psql && !Measure("server", order, list, serverConn, *psql, runs, lastPage, server))
            return 1;
    }
    std::printf("\nbest of %d runs each (page 0 and NextPage: of %d), ours and the peer in turn, the peer in its open "
                "session\n", runs, std::max(runs, kQuickRuns));
    std::printf("largest ratio on the file: by number %.2f, by NextPage %.2f; page 0 to its rows read %.2f\n", file0.named,
                file0.next, file0.read);
    if (psql)
        std::printf("largest ratio on the server: by number %.2f, by NextPage %.2f; page 0 to its rows read %.2f\n",
                    server.named, server.next, server.read);
    return 0;
}
