// Pages of a 1,000,000-row customer table through the grid query binder on an offscreen
// grid (page 0 and page 4,999, as the customer list reads them), side by side with the
// sqlite3 command running the same select with "limit 200 offset N".
// Usage: bench_grid_paging [rows]
#include "platform/db/Connection.h"
#include "platform/text/Gbk.h"
#include "platform/win/GridCtrl.h"
#include "shared/db/DbConnection.h"
#include "shared/lists/GridQuery.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace {

double Millis(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the sqlite3 command on the file with the statement, output discarded; milliseconds,
// or -1 when it could not run.
double RunSqlite3(const std::string& file, const std::string& sql)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string program = "sqlite3";
    std::string readonly = "-readonly";
    std::vector<char*> args { program.data(), readonly.data(), const_cast<char*>(file.c_str()),
                              const_cast<char*>(sql.c_str()), nullptr };
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "sqlite3", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return Millis(start);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    std::string dir = (std::filesystem::temp_directory_path() / "brindo-bench-XXXXXX").string();
    if (!mkdtemp(dir.data()))
        return 1;
    const std::string file = dir + "/brindo.mdb";
    std::string error;
    if (!db::CreateDatabaseFile(file, ReadAll(std::string(BRINDO_SOURCE_DIR) + "/resources/schema.sql"), error)) {
        std::fprintf(stderr, "%s\n", text::ToUtf8Lenient(error).c_str());
        return 1;
    }
    CDbConnection conn;
    if (!conn.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file)) {
        std::fprintf(stderr, "%s\n", text::ToUtf8Lenient(conn.m_strError).c_str());
        return 1;
    }
    auto fillStart = std::chrono::steady_clock::now();
    std::string fill = "with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(rows)
        + ") insert into CustomerData (KeyId, CustomerName, Contact, Handler, Phone, Mobile, Fax, FDLevel, "
          "ClassPath, LastTime) select i, 'Customer ' || i, 'Contact ' || (i % 977), 'roded', '021-' || i, "
          "'139' || i, '021-9' || i, 'A', '/A/', printf('2024-%02d-%02d %02d:%02d:%02d', 1 + i % 12, "
          "1 + i % 28, i % 24, i % 60, (i / 60) % 60) from n";
    if (!conn.Execute(fill)) {
        std::fprintf(stderr, "%s\n", text::ToUtf8Lenient(conn.m_strError).c_str());
        return 1;
    }
    std::printf("%d customers written in %.0f ms\n", rows, Millis(fillStart));

    CWnd host;
    host.CreateEx(0, nullptr, "bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600), nullptr, 0);
    CGridCtrl grid;
    grid.Create(CRect(0, 0, 780, 580), &host, 8001);
    grid.SetFixedColumnCount(1);
    grid.SetListMode(TRUE);
    grid.SetEditable(FALSE);
    CGridQuery query;
    query.SetTable("CustomerData");
    query.AttachGrid(&grid);
    query.AddField("KEYID", "编号");
    query.AddField("CustomerName", "客户名称");
    query.AddField("Contact", "联系人");
    query.AddField("Handler", "经理人");
    query.AddField("Phone", "电话");
    query.AddField("Mobile", "手机号码");
    query.AddField("Fax", "传真");
    query.AddField("FDLevel", "等级");
    query.SetupColumns();

    const int lastPage = (rows - 1) / query.m_nPageSize;
    const int pages[] = { 0, std::min(4999, lastPage) };
    for (const char* order : { " order by KeyId", " order by LastTime desc " }) {
        query.SetOrderBy(order);
        std::printf("\n%s\n", query.BuildSQL());
        for (int page : pages) {
            query.m_nPage = page;
            auto start = std::chrono::steady_clock::now();
            int result = query.LoadPage(&conn);
            double ours = Millis(start);
            if (result != 1) {
                std::fprintf(stderr, "LoadPage %d: %s\n", result, text::ToUtf8Lenient(query.m_strError).c_str());
                return 1;
            }
            std::string sql = query.m_strSQL + " limit " + std::to_string(query.m_nPageSize) + " offset "
                + std::to_string(page * query.m_nPageSize);
            double theirs = RunSqlite3(file, sql);
            std::printf("page %5d: LoadPage %8.1f ms (%d rows, first key %s) | sqlite3 %8.1f ms | ratio %.2f\n", page,
                        ours, grid.GetRowCount() - 1, grid.GetItemText(1, 0).c_str(), theirs,
                        theirs > 0 ? ours / theirs : 0.0);
        }
    }
    std::filesystem::remove_all(dir);
    return 0;
}
