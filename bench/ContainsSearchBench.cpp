// Contains-searches over a 1,000,000-row customer table as the customer search view runs
// them (name, contact, phone: like '%x%'), first page through the grid query binder on an
// offscreen grid, side by side with the same select with "limit 200" in one open sqlite3
// session. Ours and the peer run in turn; each side's best of the runs is shown.
// Usage: bench_contains_search [rows] [runs]
#include "bench/BenchSupport.h"
#include "bench/PeerSession.h"
#include "records/CustomerSearchDlg.h"
#include "shared/db/DbConnection.h"
#include "shared/settings/IniDocument.h"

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
    bench::PeerSession sqlite3 = bench::PeerSession::Sqlite3(file);
    if (!sqlite3.IsOpen())
        return 1;

    // The customer search view's columns and order; its conditions from the search dialog.
    bench::GridList list("CustomerData", { { "KeyId", "编号" }, { "CustomerName", "客户名称" }, { "Handler", "经理人" },
                                           { "Contact", "联系人" }, { "Mobile", "手机号码" }, { "Email", "电子邮件" },
                                           { "Phone", "电话" }, { "Fax", "传真" }, { "Comment", "备注" },
                                           { "LastTime", "时间" } });
    list.query.SetOrderBy(" order by LastTime desc ");
    struct Search
    {
        const char* key;
        const char* value;
    };
    // A rare text (the whole table is read) and a common one (the first page fills early).
    const Search searches[] = {
        { "CustomerName", "99999" }, { "CustomerName", "er 1" }, { "Contact", "t 976" },
        { "Phone", "-12345" },       { "Phone", "021" },
    };
    double worst = 0;
    for (const Search& s : searches) {
        CIniDocument criteria;
        criteria.SetString(".", s.key, s.value);
        list.query.m_arrConditions.clear();
        list.query.AddCondition(" IsProvider < 1 ");
        for (const std::string& condition : CustomerSearchConditions(criteria))
            list.query.AddCondition(condition);
        std::printf("\n%s\n", list.query.BuildSQL());
        const std::string peerSql = list.PeerSelect("", "order by LastTime desc nulls last, KeyId desc", " limit 200");
        bench::Best best = bench::Interleaved(
            runs, [&] { return list.Load(conn, 0); }, [&] { return sqlite3.Time(peerSql); });
        if (best.ours < 0 || best.peer < 0)
            return 1;
        worst = std::max(worst, best.Ratio());
        std::printf("page 0: LoadPage %8.1f ms (%d rows, first key %s) | sqlite3 %8.1f ms | ratio %.2f\n", best.ours,
                    list.Rows(), list.FirstKey().c_str(), best.peer, best.Ratio());
    }
    std::printf("\nbest of %d runs each, ours and sqlite3 in turn; largest ratio %.2f\n", runs, worst);
    std::filesystem::remove_all(dir);
    return 0;
}
