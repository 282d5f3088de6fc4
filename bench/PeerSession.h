#pragma once
// The peer inside one open session: the sqlite3 or psql command started once, fed
// statements on its standard input, its own timing read back (sqlite3 `.timer on`, psql
// `\timing`). So the peer's figure holds what the statement costs, never the cost of
// starting the command and opening the database, which ours never pays per page either.

#include <string>
#include <vector>

#include <sys/types.h>

namespace bench {

class PeerSession
{
public:
    // sqlite3 on the file (read-only unless writable).
    static PeerSession Sqlite3(const std::string& file, bool writable = false);
    // psql on a database of the benchmark's server (PgServer::Shared()).
    static PeerSession Psql(const std::string& database);
    PeerSession(PeerSession&& other) noexcept;
    PeerSession& operator=(PeerSession&&) = delete;
    ~PeerSession();

    bool IsOpen() const { return m_pid > 0; }
    // Runs one statement or command. Milliseconds as the peer times it (sqlite3: user+sys
    // below 5 ms, as its real time has 1 ms steps; its real time above), or the time from
    // sending it to the peer's answer when the peer times nothing (sqlite3's dot commands);
    // -1 with the peer's message on stderr when it failed.
    double Time(const std::string& statement);

private:
    enum class Kind { Sqlite3, Psql };
    PeerSession(Kind kind, const std::vector<std::string>& args, const std::vector<std::string>& env);
    bool ReadLine(std::string& line);
    void Shut();

    Kind m_kind;
    pid_t m_pid = -1;
    int m_in = -1; // the peer's standard input
    int m_out = -1; // its standard output and error
    std::string m_buffer;
};

} // namespace bench
