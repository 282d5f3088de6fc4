// Peak resident memory of a backup and a restore of a large database on both engines. A
// database file of the program's schema is filled to the given size (customers, and trace
// records with a kilobyte of text each), then each step runs in a process of its own (this
// program started again), which opens its connection, notes its resident set, resets the
// peak (/proc/self/clear_refs) and prints how far the peak rose above it during the step:
// file backup, file restore over the database, server restore of that backup (which fills
// the server database), server backup, server restore.
// Usage: bench_backup_memory [megabytes]   (default 300)
#include "bench/BenchSupport.h"
#include "platform/db/BackupFile.h"
#include "platform/text/Gbk.h"
#include "shared/db/DbConnection.h"
#include "tests/support/PgServer.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
long long StatusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(std::string(key) + ":", 0) == 0)
            return std::atoll(line.c_str() + std::strlen(key) + 1);
    return -1;
}

long long FileMb(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_size / 1000000 : -1;
}

// One step in this process: connect, note the idle resident set, run, print the peak's rise.
int RunStep(const std::string& step, const std::string& connect, const std::string& file)
{
    CDbConnection conn;
    if (conn.Open(connect) != 1) {
        std::fprintf(stderr, "%s\n", text::ToUtf8Lenient(conn.m_strError).c_str());
        return 1;
    }
    const long long idle = StatusKb("VmRSS");
    std::ofstream("/proc/self/clear_refs") << "5";
    const auto start = std::chrono::steady_clock::now();
    const int ok = step == "backup" ? conn.BackupTo(file) : conn.RestoreFrom(file);
    const double ms = bench::Millis(start);
    if (ok != 1) {
        std::fprintf(stderr, "%s: %s\n", step.c_str(), text::ToUtf8Lenient(conn.m_strError).c_str());
        return 1;
    }
    std::printf("%-8s idle %6.1f MB, peak %6.1f MB above it, %6.1f s\n", step.c_str(), idle / 1000.0,
                (StatusKb("VmHWM") - idle) / 1000.0, ms / 1000.0);
    return 0;
}

bool Spawn(const char* self, const std::string& engine, const std::string& step, const std::string& connect,
           const std::string& file)
{
    std::printf("%-7s ", engine.c_str());
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(self, self, "--step", step.c_str(), connect.c_str(), file.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--step")
        return RunStep(argv[2], argv[3], argv[4]);
    const long long megabytes = argc > 1 ? std::atoll(argv[1]) : 300;

    std::string dir, file;
    CDbConnection conn;
    if (!bench::MakeCustomerDatabase(100000, dir, file, conn))
        return 1;
    // Trace records of about 1.2 kB each until the file has the size asked for.
    const auto start = std::chrono::steady_clock::now();
    for (int from = 1; FileMb(file) < megabytes; from += 20000) {
        const std::string fill = "with recursive n(i) as (select " + std::to_string(from) + " union all select i + 1 "
            "from n where i < " + std::to_string(from + 19999) + ") insert into TraceData (KeyId, CustomerId, "
            "CustomerName, Handler, Title, FDTime, FDText) select i, 1 + i % 100000, 'Customer ' || (1 + i % 100000), "
            "'roded', 'Visit ' || i, '2024-05-06 07:08:09', hex(randomblob(600)) from n";
        if (conn.Execute(fill) != 1) {
            std::fprintf(stderr, "%s\n", text::ToUtf8Lenient(conn.m_strError).c_str());
            return 1;
        }
    }
    conn.Close();
    std::printf("database file of %lld MB written in %.0f s\n", FileMb(file), bench::Millis(start) / 1000);

    const std::string fileConnect = "Provider=SQLite;Data Source=" + file;
    const std::string fileBackup = dir + "/file.bak", serverBackup = dir + "/server.bak";
    std::string database;
    CDbConnection server;
    bool ok = Spawn(argv[0], "file", "backup", fileConnect, fileBackup)
        && Spawn(argv[0], "file", "restore", fileConnect, fileBackup) && bench::MakeServerDatabase(database, server);
    server.Close();
    const std::string serverConnect = PgServer::Shared()->ConnectionString(database);
    ok = ok && Spawn(argv[0], "server", "restore", serverConnect, fileBackup)
        && Spawn(argv[0], "server", "backup", serverConnect, serverBackup)
        && Spawn(argv[0], "server", "restore", serverConnect, serverBackup);
    std::printf("backup files: %lld MB (file), %lld MB (server)\n", FileMb(fileBackup), FileMb(serverBackup));
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
