// Contains-searches over a 1,000,000-row customer table as the customer search view runs
// them (name, contact, phone: like '%x%'), through the grid query binder on an offscreen
// grid, beside the peer in one open session (sqlite3 on the file, psql on a server of the
// benchmark's own) running the same rows by each of the two plans the engine offers: the
// list's order index read and filtered (the list's own statement), and every row filtered
// first, then sorted (sqlite3: the table NOT INDEXED; psql: a MATERIALIZED CTE). Ours is
// compared with the faster of the two. Page 0 for every search; 下页 and 上页 between pages
// 0 and 1 for a rare and a common 2-character Chinese name (the rare one's 20 customers in
// pages of 10, so that it has a page 1). Ours and the peer's plans run in turn; each side's
// best of the runs is shown.
// Usage: bench_contains_search [rows] [runs]
#include "bench/BenchSupport.h"
#include "bench/PeerSession.h"
#include "platform/text/Gbk.h"
#include "records/CustomerSearchDlg.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbRecordset.h"
#include "shared/settings/IniDocument.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

namespace {

// Where a page starts: after the last row shown (下页) or before the first (上页), as the
// binder's seek reads; empty for page 0.
struct Seek
{
    std::string condition;
    std::string order;
};

const char kOrder[] = "order by LastTime desc nulls last, KeyId desc";
const char kReversed[] = "order by LastTime nulls first, KeyId";

Seek SeekFrom(bench::GridList& list, CDbConnection& conn, bool after)
{
    const std::string key = list.query.GetCellText(after ? list.Rows() : 1, "KeyId");
    CDbRecordset rs(&conn);
    rs.Open("select LastTime from CustomerData where KeyId=" + key);
    const char* time = rs.GetFieldStringAt(0);
    return { std::string("(LastTime, KeyId)") + (after ? "<" : ">") + "('" + (time ? time : "") + "', " + key + ")",
             after ? kOrder : kReversed };
}

struct Peer
{
    bench::PeerSession session;
    bool server;
    // The list's statement as the peer runs it by each plan (UTF-8).
    std::string ByIndex(const bench::GridList& list, const Seek& seek, int size) const
    {
        return list.PeerSelect(seek.condition, seek.order.empty() ? kOrder : seek.order, " limit " + std::to_string(size));
    }
    std::string FilterFirst(const bench::GridList& list, const Seek& seek, int size) const
    {
        std::string fields, where;
        for (const std::string& f : list.query.m_arrFields)
            fields += (fields.empty() ? "" : ",") + f;
        std::vector<std::string> conditions = list.query.m_arrConditions;
        if (!seek.condition.empty())
            conditions.push_back(seek.condition);
        for (size_t i = 0; i < conditions.size(); ++i)
            where += (i ? " and " : " where ") + conditions[i];
        const std::string order = seek.order.empty() ? kOrder : seek.order;
        const std::string limit = " limit " + std::to_string(size);
        if (server)
            return text::ToUtf8Lenient("with found as materialized (select * from CustomerData" + where + ") select "
                                       + fields + " from found " + order + limit);
        return text::ToUtf8Lenient("select " + fields + " from CustomerData not indexed" + where + " " + order + limit);
    }
};

struct Times
{
    double ours = -1, index = -1, filter = -1;
    double Faster() const { return std::min(index, filter); }
    double Ratio() const { return ours / Faster(); }
};

// Ours, then the peer's two plans, `runs` times in turn; each side's best.
std::optional<Times> Measure(int runs, const std::function<double()>& ours, Peer& peer, const std::string& byIndex,
                             const std::string& filterFirst)
{
    Times best;
    auto keep = [](double& slot, double ms) { slot = slot < 0 ? ms : std::min(slot, ms); };
    for (int i = 0; i < runs; ++i) {
        const double a = ours(), b = peer.session.Time(byIndex), c = peer.session.Time(filterFirst);
        if (a < 0 || b < 0 || c < 0)
            return std::nullopt;
        keep(best.ours, a), keep(best.index, b), keep(best.filter, c);
    }
    return best;
}

void Print(const char* engine, const char* what, const Times& t, const bench::GridList& list)
{
    std::printf("%-6s %-8s ours %8.2f ms (%3d rows, first key %7s) | index %8.2f ms | filter first %8.2f ms | "
                "ratio to the faster %.2f\n",
                engine, text::ToUtf8Lenient(what).c_str(), t.ours, list.Rows(), list.FirstKey().c_str(), t.index, t.filter, t.Ratio());
}

struct Search
{
    const char* key;
    const char* value;
    bool turnPages; // 下页 and 上页 too
    int pageSize; // of those
};

bool Run(const char* engine, CDbConnection& conn, Peer& peer, int runs, double& worst)
{
    // The customer search view's columns and order; its conditions from the search dialog.
    bench::GridList list("CustomerData", { { "KeyId", "编号" }, { "CustomerName", "客户名称" }, { "Handler", "经理人" },
                                           { "Contact", "联系人" }, { "Mobile", "手机号码" }, { "Email", "电子邮件" },
                                           { "Phone", "电话" }, { "Fax", "传真" }, { "Comment", "备注" },
                                           { "LastTime", "时间" } });
    list.query.SetOrderBy(" order by LastTime desc ");
    // Rare texts (the index plan reads the whole table) and common ones (the first page
    // fills early). The Chinese names are those FillCustomers writes: "伇偻" 20 customers,
    // "公司" every 17th.
    const Search searches[] = {
        { "CustomerName", "伇偻", true, 10 }, { "CustomerName", "公司", true, 200 },
        { "CustomerName", "99999", false, 0 }, { "CustomerName", "er 1", false, 0 },
        { "Contact", "t 976", false, 0 },     { "Phone", "-12345", false, 0 },
        { "Phone", "021", false, 0 },
    };
    for (const Search& s : searches) {
        CIniDocument criteria;
        criteria.SetString(".", s.key, s.value);
        list.query.m_arrConditions.clear();
        list.query.AddCondition(" IsProvider < 1 ");
        for (const std::string& condition : CustomerSearchConditions(criteria))
            list.query.AddCondition(condition);
        std::printf("\n%s\n", text::ToUtf8Lenient(list.query.BuildSQL()).c_str());
        list.query.m_nPageSize = 200;
        std::optional<Times> t = Measure(runs, [&] { return list.Load(conn, 0); }, peer, peer.ByIndex(list, {}, 200),
                                         peer.FilterFirst(list, {}, 200));
        if (!t)
            return false;
        Print(engine, "page 0", *t, list);
        worst = std::max(worst, t->Ratio());
        if (!s.turnPages)
            continue;
        // 下页 from page 0, timed, then 上页 back untimed; and the other way round.
        list.query.m_nPageSize = s.pageSize;
        if (list.Load(conn, 0) < 0)
            return false;
        if (list.Rows() < s.pageSize) { // a smaller table holds no page 1 of this name
            std::printf("%-6s no page 1 of %d rows at this size: 下页 and 上页 not measured\n", engine, s.pageSize);
            continue;
        }
        const Seek next = SeekFrom(list, conn, true);
        t = Measure(runs, [&] { const double ms = list.Next(); return ms < 0 || list.Prev() < 0 ? -1 : ms; }, peer,
                    peer.ByIndex(list, next, s.pageSize), peer.FilterFirst(list, next, s.pageSize));
        if (!t || list.Next() < 0)
            return false;
        Print(engine, "下页", *t, list);
        worst = std::max(worst, t->Ratio());
        const Seek prev = SeekFrom(list, conn, false);
        t = Measure(runs, [&] { const double ms = list.Prev(); return ms < 0 || list.Next() < 0 ? -1 : ms; }, peer,
                    peer.ByIndex(list, prev, s.pageSize), peer.FilterFirst(list, prev, s.pageSize));
        if (!t)
            return false;
        Print(engine, "上页", *t, list);
        worst = std::max(worst, t->Ratio());
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    bench::CustomerBench start(argc, argv, 3);
    if (!start.Ok())
        return 1;
    Peer sqlite3 { std::move(*start.sqlite3), false };
    double worstFile = 0, worstServer = 0;
    if (!Run("file", start.conn, sqlite3, start.runs, worstFile))
        return 1;
    if (start.psql) {
        Peer psql { std::move(*start.psql), true };
        if (!Run("server", start.serverConn, psql, start.runs, worstServer))
            return 1;
    }
    std::printf("\nbest of %d runs each, ours and the peer's two plans in turn; largest ratio to the faster plan: "
                "file %.2f, server %.2f\n", start.runs, worstFile, worstServer);
    return 0;
}
