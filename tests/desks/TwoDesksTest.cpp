// Two desks on one database at once, each a program process of its own (desk_driver):
// both add customers through the customer dialog while both import a CSV file through the
// customer import. Every row must arrive, under a key of its own, on the file and on the
// server.
#include "platform/db/Connection.h"
#include "platform/text/Gbk.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbFunctions.h"
#include "tests/support/PgServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// POSIX leaves the declaration of environ to the program. It is handed to posix_spawn so that the
// desks inherit the test's environment.
extern char** environ;

namespace {

constexpr int kAdds = 30;
constexpr int kImportRows = 300;

// args holds the connection string, the action, then the name prefix or CSV path; RunAtOnce puts
// the driver's path in front. status is the raw value of waitpid and needs the W macros to be
// read.
struct Desk
{
    std::vector<std::string> args;
    std::string output;
    pid_t pid = -1;
    int status = -1;
};

// Starts every desk, then waits for all of them.
void RunAtOnce(std::vector<Desk>& desks, const testsupport::TempDir& dir)
{
    // Waiting inside this loop would run the desks one after another, and nothing would then
    // compete for the database.
    for (size_t i = 0; i < desks.size(); ++i) {
        Desk& d = desks[i];
        d.output = dir.File("desk" + std::to_string(i) + ".out");
        std::vector<std::string> all{testsupport::EnvPath("DESK_DRIVER")};
        all.insert(all.end(), d.args.begin(), d.args.end());
        // These pointers lead into the strings of `all`, which must not change until the process
        // is spawned. The null at the end marks where the list stops.
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The actions run in the order added: standard output is opened first, then standard error
        // is made a copy of it, so both write to one file without overwriting each other.
        posix_spawn_file_actions_addopen(&actions, 1, d.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        ASSERT_EQ(posix_spawn(&d.pid, all[0].c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    for (Desk& d : desks)
        waitpid(d.pid, &d.status, 0);
}

void WriteCsv(const std::string& path, const std::string& prefix)
{
    std::string csv = "客户名称,电话\r\n";
    // Numbers run from 1 to 300, so the phones go from 021-5550001 to 021-5550300 and each name is
    // unique within its file.
    for (int i = 1; i <= kImportRows; ++i)
        csv += prefix + std::to_string(i) + ",021-" + std::to_string(5550000 + i) + "\r\n";
    testsupport::WriteFileBytes(path, csv); // GBK, as the program's own files
}

class TwoDesksTest : public ::testing::TestWithParam<const char*>
{
};

} // namespace

TEST_P(TwoDesksTest, AddAndImportAtOnceKeepEveryRowUnderItsOwnKey)
{
    testsupport::TempDir dir;
    const char* source = std::getenv("BRINDO_SOURCE_DIR");
    const std::string script = testsupport::ReadFileBytes(std::string(source ? source : ".") + "/resources/schema.sql");
    std::string connect, error;
    if (std::string(GetParam()) == "server") {
        PgServer* server = PgServer::Shared();
        std::string name;
        ASSERT_TRUE(server->CreateFromSchema(script, name, error)) << error;
        connect = server->ConnectionString(name);
    } else {
        ASSERT_TRUE(db::CreateDatabaseFile(dir.File("brindo.mdb"), script, error)) << error;
        connect = "Provider=SQLite;Data Source=" + dir.File("brindo.mdb");
    }
    WriteCsv(dir.File("a.csv"), "甲导入");
    WriteCsv(dir.File("b.csv"), "乙导入");
    // The four prefixes differ, so no two desks produce the same customer name; the distinct count
    // below relies on that.
    std::vector<Desk> desks{
        Desk{{connect, "add", "甲新增", std::to_string(kAdds)}, {}},
        Desk{{connect, "add", "乙新增", std::to_string(kAdds)}, {}},
        Desk{{connect, "import", dir.File("a.csv")}, {}},
        Desk{{connect, "import", dir.File("b.csv")}, {}},
    };
    RunAtOnce(desks, dir);
    for (const Desk& d : desks) {
        const std::string said = testsupport::ReadFileBytes(d.output);
        SCOPED_TRACE(d.args[1] + " " + text::ToUtf8Lenient(d.args[2]) + ":\n" + said);
        // The exit code has meaning only after a normal exit, so a desk ended by a signal fails
        // here as well.
        EXPECT_TRUE(WIFEXITED(d.status) && WEXITSTATUS(d.status) == 0);
        if (d.args[1] == "import") {
            EXPECT_NE(said.find(text::ToUtf8Lenient(std::to_string(kImportRows) + "条记录成功导入\n")), std::string::npos);
        }
    }

    CDbConnection db;
    ASSERT_EQ(db.Open(connect), 1) << db.m_strError;
    // 2 * 30 added and 2 * 300 imported rows make 660.
    const int total = 2 * kAdds + 2 * kImportRows;
    std::string out;
    ASSERT_EQ(QueryFirstColumn(&db, "select count(*) from CustomerData", out), 1) << db.m_strError;
    EXPECT_EQ(out, std::to_string(total));
    // The plain count alone would miss one row lost and another stored twice, as the sum stays
    // 660; the count of distinct names would then fall to 659.
    ASSERT_EQ(QueryFirstColumn(&db, "select count(distinct CustomerName) from CustomerData", out), 1);
    EXPECT_EQ(out, std::to_string(total));
    // Imported rows are filed as the import files them, whichever desk numbered them.
    ASSERT_EQ(QueryFirstColumn(&db, "select count(*) from CustomerData where CustomerName like '%导入%' and "
                                    "ClassPath='未分类/'",
                               out),
              1);
    // The pattern matches both import prefixes and neither of the add prefixes, so 600 rows are
    // expected.
    EXPECT_EQ(out, std::to_string(2 * kImportRows));
}

// The name generator makes the cases end in "file" and "server" instead of the default index 0 and
// 1.
INSTANTIATE_TEST_SUITE_P(Engines, TwoDesksTest, ::testing::Values("file", "server"),
                         [](const auto& info) { return std::string(info.param); });
