// A desk's link to the server, against this process's own test server (which these tests
// restart and turn TLS on for): TLS as the connection string asks and never a password
// sent without it or to a server that cannot prove itself, settings the server cannot
// change, a link made again after a restart outside a transaction only, a write never
// sent twice, and a transaction cut by a restart failing once.
#include "platform/db/Connection.h"
#include "platform/db/PageQuery.h"
#include "platform/db/PgLink.h"
#include "platform/db/Recordset.h"
#include "platform/db/ServerEngine.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbFunctions.h"
#include "tests/platform/db/DbTestUtil.h"
#include "tests/platform/dblink/SelfSignedCert.h"
#include "tests/shared/net/NetPeers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/un.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

const char kScript[] = "CREATE TABLE Note (KeyId INTEGER PRIMARY KEY, Body VARCHAR(50));";

PgServer* Server()
{
    PgServer* server = PgServer::Shared();
    EXPECT_TRUE(server->IsUp()) << server->Reason();
    return server;
}

std::string First(db::Connection& c, const std::string& sql)
{
    db::Recordset rs(std::shared_ptr<db::Connection>(&c, [](db::Connection*) {}));
    if (!rs.Open(sql))
        return "error: " + rs.LastError();
    std::string value;
    bool isNull = false;
    if (rs.IsEOF() || !rs.GetText(0, value, isNull))
        return "no row";
    return value;
}

// Counts what the links tell the program while a test runs.
struct Heard
{
    int restored = 0;
    std::string notices;
    Heard()
    {
        db::ServerLinkEvents events;
        events.notice = [this](const std::string& text) { notices += text; };
        events.restored = [this] { ++restored; };
        db::SetServerLinkEvents(events);
    }
    ~Heard() { db::SetServerLinkEvents({}); }
};

// A listening socket on a free loopback port.
int ListenOnLoopback(int backlog, int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::listen(fd, backlog), 0);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

// A peer on 127.0.0.1 that declines TLS (and GSS encryption), then keeps the first other
// packet the client sends and hangs up: what a fake server would receive.
class DecliningPeer
{
public:
    DecliningPeer()
    {
        m_fd = ListenOnLoopback(1, m_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~DecliningPeer()
    {
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_fd);
    }
    int Port() const { return m_port; }
    std::string Received()
    {
        m_thread.join();
        return m_received;
    }

private:
    bool Read(int fd, char* buf, size_t n)
    {
        for (size_t got = 0; got < n;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                return false;
            ssize_t r = ::read(fd, buf + got, n - got);
            if (r <= 0)
                return false;
            got += size_t(r);
        }
        return true;
    }
    void Serve()
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            return;
        int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        for (;;) {
            char head[4];
            if (!Read(c, head, 4))
                break;
            uint32_t len = ntohl(*reinterpret_cast<uint32_t*>(head));
            if (len < 8 || len > 10000)
                break;
            std::string body(len - 4, '\0');
            if (!Read(c, body.data(), body.size()))
                break;
            m_received += std::string(head, 4) + body;
            const uint32_t code = ntohl(*reinterpret_cast<const uint32_t*>(body.data()));
            if (code != 80877103 && code != 80877104)
                break; // a startup packet: enough seen
            if (::write(c, "N", 1) != 1)
                break;
        }
        ::close(c);
    }

    int m_fd = -1;
    int m_port = 0;
    std::thread m_thread;
    std::string m_received;
};

// The process's locale for one scope.
class MessageLanguage
{
public:
    explicit MessageLanguage(const char* name)
        : m_old(std::setlocale(LC_ALL, nullptr))
    {
        m_ok = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~MessageLanguage() { std::setlocale(LC_ALL, m_old.c_str()); }
    bool Ok() const { return m_ok; }

private:
    std::string m_old;
    bool m_ok = false;
};

// A relay on 127.0.0.1 to the test server's socket that, once told, forwards the next run
// of a prepared statement (a Bind message first), or the next message holding a given
// text, and the server's answer to it only in part, then closes both sides: a statement
// the server carried out whose answer was lost. It keeps what the desks sent, for a test
// to see what crossed.
class CuttingRelay
{
public:
    explicit CuttingRelay(std::string serverSocket) : m_strServer(std::move(serverSocket))
    {
        m_fd = ListenOnLoopback(8, m_port);
        m_accepting = std::thread([this] { Accept(); });
    }
    ~CuttingRelay()
    {
        m_stop = true;
        m_accepting.join();
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::thread& t : m_links)
            t.join();
        ::close(m_fd);
    }
    int Port() const { return m_port; }
    // The desk gets all but the last `withheld` bytes of the next such answer (SIZE_MAX:
    // none of it).
    void CutNextAnswer(size_t withheld, std::string holding = {})
    {
        std::lock_guard<std::mutex> lock(m_cutMutex);
        m_holding = std::move(holding);
        m_withheld = withheld;
    }
    // What the desks sent since the last call.
    std::string TakeSent()
    {
        std::lock_guard<std::mutex> lock(m_cutMutex);
        return std::exchange(m_sent, {});
    }

private:
    void Accept()
    {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_links.emplace_back([this, client] { Pump(client); });
        }
    }
    static bool WriteAll(int fd, const char* data, size_t n)
    {
        for (size_t done = 0; done < n;) {
            const ssize_t w = ::write(fd, data + done, n - done);
            if (w <= 0)
                return false;
            done += size_t(w);
        }
        return true;
    }
    // Whether the server's messages so far end a statement's answer (ReadyForQuery).
    static bool AnswerEnded(const std::string& messages)
    {
        for (size_t at = 0; at + 5 <= messages.size();) {
            uint32_t len;
            std::memcpy(&len, messages.data() + at + 1, 4);
            len = ntohl(len);
            if (at + 1 + len > messages.size())
                return false;
            if (messages[at] == 'Z')
                return true;
            at += 1 + len;
        }
        return false;
    }
    void Pump(int client)
    {
        const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, m_strServer.c_str(), sizeof addr.sun_path - 1);
        bool cutting = false;
        size_t withheld = 0;
        std::string answer;
        char buf[65536];
        if (::connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            while (!m_stop) {
                pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
                if (::poll(p, 2, 50) <= 0)
                    continue;
                if (p[0].revents) {
                    const ssize_t n = ::read(client, buf, sizeof buf);
                    if (n <= 0)
                        break;
                    {
                        std::lock_guard<std::mutex> lock(m_cutMutex);
                        const std::string_view sent(buf, size_t(n));
                        m_sent.append(sent);
                        if (!cutting && m_withheld != 0
                            && (m_holding.empty() ? sent[0] == 'B' : sent.find(m_holding) != std::string_view::npos)) {
                            cutting = true;
                            withheld = m_withheld.exchange(0);
                        }
                    }
                    if (!WriteAll(server, buf, size_t(n)))
                        break;
                }
                if (p[1].revents) {
                    const ssize_t n = ::read(server, buf, sizeof buf);
                    if (n <= 0)
                        break;
                    if (!cutting) {
                        if (!WriteAll(client, buf, size_t(n)))
                            break;
                        continue;
                    }
                    answer.append(buf, size_t(n));
                    if (AnswerEnded(answer)) {
                        WriteAll(client, answer.data(), answer.size() - std::min(withheld, answer.size()));
                        break;
                    }
                }
            }
        }
        ::close(server);
        ::close(client);
    }

    std::string m_strServer;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_withheld{0};
    std::mutex m_cutMutex;
    std::string m_holding; // under m_cutMutex
    std::string m_sent; // under m_cutMutex
    std::thread m_accepting;
    std::mutex m_mutex;
    std::vector<std::thread> m_links;
};

// The connection string of a test database, over TCP through the relay.
std::string Through(const CuttingRelay& relay, const std::string& connect)
{
    return "Provider=PostgreSQL;Host=127.0.0.1;Port=" + std::to_string(relay.Port()) +
           connect.substr(connect.find(";Database=")) + ";SSL Mode=disable";
}

// A save as the records make one: a statement or a new row of a record set, in a
// transaction; rolled back when it fails. Empty, or why it failed.
std::string Save(db::Connection& c, const std::string& body, bool throughRecordset)
{
    bool ok = c.BeginTrans();
    if (ok && throughRecordset) {
        db::Recordset rs(std::shared_ptr<db::Connection>(&c, [](db::Connection*) {}));
        ok = rs.Open("select * from Note where 1 = 0") && rs.AddNew() && rs.SetText(rs.FindField("Body"), body) &&
             rs.Update();
        if (!ok)
            c.SetLastError(rs.LastError());
    } else if (ok) {
        ok = c.Execute("insert into Note(Body) values ('" + body + "')");
    }
    ok = ok && c.CommitTrans();
    if (ok)
        return {};
    const std::string why = c.LastError().empty() ? "failed" : c.LastError();
    if (c.InTransaction())
        c.RollbackTrans();
    return why;
}


// The statements a desk prepared in what it sent, by name: "PREPARE "name" AS sql".
std::map<std::string, std::string> PreparedIn(const std::string& sent)
{
    std::map<std::string, std::string> prepared;
    const std::string head = "PREPARE \"";
    for (size_t at = sent.find(head); at != std::string::npos; at = sent.find(head, at + 1)) {
        const size_t name = at + head.size(), as = sent.find("\" AS ", name);
        if (as == std::string::npos)
            break;
        const size_t end = sent.find('\0', as);
        prepared[sent.substr(name, as - name)] = sent.substr(as + 5, end == std::string::npos ? end : end - as - 5);
    }
    return prepared;
}

// The keys of a page's rows, as "3,7".
std::string Keys(const db::PageQuery& page)
{
    std::string keys;
    for (int i = 0; i < page.RowCount(); ++i)
        keys += (i ? "," : "") + page.Text(i, 0);
    return keys;
}

// A database of its own on the test server, open through a relay that can cut its answers;
// the link's events are heard.
class RelayedLink : public ::testing::Test
{
protected:
    void OpenDatabase(const char* name)
    {
        connect = dbtest::MakeEngineDatabase(dbtest::Engine::Server, dir, kScript, name);
        ASSERT_FALSE(connect.empty());
        relay.emplace(server->SocketDir() + "/.s.PGSQL." + std::to_string(server->Port()));
        ASSERT_TRUE(c.Open(Through(*relay, connect))) << c.LastError();
    }

    PgServer* server = Server();
    testsupport::TempDir dir;
    std::string connect;
    std::optional<CuttingRelay> relay;
    Heard heard;
    db::Connection c;
};

} // namespace

TEST(ServerLink, NoLoginWithoutTlsUnlessDisableIsWritten)
{
    const std::string password = "NeverInTheClear42";
    for (const char* mode : {"", ";SSL Mode=require", ";SSL Mode=verify-full", ";SSL Mode=disable"}) {
        SCOPED_TRACE(mode);
        DecliningPeer peer;
        db::Connection c;
        EXPECT_FALSE(c.Open("Provider=PostgreSQL;Host=127.0.0.1;Port=" + std::to_string(peer.Port()) +
                            ";Database=d;User ID=deskuser;Password=" + password + mode));
        const std::string received = peer.Received();
        EXPECT_EQ(received.find(password), std::string::npos);
        if (std::string(mode) == ";SSL Mode=disable") {
            EXPECT_NE(received.find("deskuser"), std::string::npos); // the peer sees a plain login
        } else {
            EXPECT_EQ(received.size(), 8u) << "only the request for TLS";
            EXPECT_NE(c.LastError().find("SSL Mode=disable"), std::string::npos) << c.LastError();
        }
    }
    db::Connection c;
    EXPECT_FALSE(c.Open("Provider=PostgreSQL;Host=127.0.0.1;Database=d;SSL Mode=prefer"));
    EXPECT_NE(c.LastError().find("SSL Mode"), std::string::npos) << c.LastError();
}

// libpq words its failures in the desk's language; the desk still knows why it did not
// connect and says what to do.
TEST(ServerLink, TheReasonHoldsInTheDesksLanguage)
{
    MessageLanguage german("de_DE.UTF-8");
    if (!german.Ok())
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    DecliningPeer peer;
    db::Connection c;
    EXPECT_FALSE(c.Open("Provider=PostgreSQL;Host=127.0.0.1;Port=" + std::to_string(peer.Port()) + ";Database=d"));
    peer.Received();
    EXPECT_NE(c.LastError().find("SSL Mode=disable"), std::string::npos) << c.LastError();
}

// An address that takes the connection but never answers (a host that hangs) is given up
// on and the next address of the host is tried; alone, it fails after one wait.
TEST(ServerLink, ASilentAddressGivesWayToTheNext)
{
    PgServer* server = Server();
    testsupport::TempDir dir;
    const std::string connect = dbtest::MakeEngineDatabase(dbtest::Engine::Server, dir, kScript, "silent");
    ASSERT_FALSE(connect.empty());
    CuttingRelay relay(server->SocketDir() + "/.s.PGSQL." + std::to_string(server->Port()));
    int silentPort = 0;
    const int silent = ListenOnLoopback(8, silentPort); // the kernel accepts; nobody reads
    db::SetConnectWaitForTesting(1000);
    const std::string rest = connect.substr(connect.find(";Database=")) + ";SSL Mode=disable";
    const std::string port = std::to_string(silentPort);

    db::Connection c;
    EXPECT_TRUE(c.Open("Provider=PostgreSQL;Host=127.0.0.1,127.0.0.1;Port=" + port + "," +
                       std::to_string(relay.Port()) + rest))
        << c.LastError();
    EXPECT_EQ(First(c, "select count(*) from Note"), "0");
    c.Close();

    db::Connection alone;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(alone.Open("Provider=PostgreSQL;Host=127.0.0.1;Port=" + port + rest));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::milliseconds(1900)) << "one wait, not a second one in libpq's loop";
    EXPECT_EQ(alone.LastError().find("无法连接数据库服务器 127.0.0.1。"), 0u) << alone.LastError();
    EXPECT_NE(alone.LastError().find("timeout expired"), std::string::npos) << alone.LastError();
    db::SetConnectWaitForTesting(0);
    ::close(silent);
}

TEST(ServerLink, SessionSettingsHoldWhateverTheDatabaseSays)
{
    PgServer* server = Server();
    testsupport::TempDir dir;
    const std::string connect = dbtest::MakeEngineDatabase(dbtest::Engine::Server, dir, kScript, "pinned");
    ASSERT_FALSE(connect.empty());
    const std::string database = connect.substr(connect.find("Database=") + 9, connect.find(";User") - connect.find("Database=") - 9);
    std::string error;
    ASSERT_TRUE(server->ExecIn(database, "CREATE SCHEMA elsewhere; CREATE TABLE elsewhere.note (x int)", error)) << error;
    ASSERT_TRUE(server->Exec("ALTER DATABASE " + database + " SET standard_conforming_strings = off", error)) << error;
    ASSERT_TRUE(server->Exec("ALTER DATABASE " + database + " SET search_path = elsewhere", error)) << error;
    ASSERT_TRUE(server->Exec("ALTER DATABASE " + database + " SET client_encoding = 'LATIN1'", error)) << error;
    Heard heard;
    db::Connection c;
    ASSERT_TRUE(c.Open(connect)) << c.LastError();
    EXPECT_EQ(First(c, "select 'a\\b'"), "a\\b");
    EXPECT_EQ(First(c, "select count(*) from Note"), "0"); // the database's own table
    ASSERT_TRUE(c.Execute("insert into Note(Body) values ('中文')")) << c.LastError();
    EXPECT_EQ(First(c, "select Body from Note"), "中文");
    EXPECT_TRUE(c.Execute("do $$ begin raise notice 'from the server'; end $$")) << c.LastError();
    EXPECT_NE(heard.notices.find("from the server"), std::string::npos);

    // A stored choice-list query that sleeps is cancelled, and the next one runs unbounded.
    CDbConnection desk;
    ASSERT_EQ(desk.Open(connect), 1) << desk.m_strError;
    std::vector<std::string> rows;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(QueryFirstColumn(&desk, "select pg_sleep(30)::text", rows), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    EXPECT_NE(desk.m_strError.find("canceling statement"), std::string::npos) << desk.m_strError;
    EXPECT_EQ(QueryFirstColumn(&desk, "select 'next'", rows), 1) << desk.m_strError;
    const auto again = std::chrono::steady_clock::now();
    ASSERT_TRUE(desk.m_pConnection->Execute("select pg_sleep(6)")) << desk.m_pConnection->LastError();
    EXPECT_GE(std::chrono::steady_clock::now() - again, std::chrono::seconds(6)) << "other statements run unbounded";
}

TEST(ServerLink, ALinkLostOutsideATransactionIsMadeAgainOnce)
{
    PgServer* server = Server();
    testsupport::TempDir dir;
    const std::string connect = dbtest::MakeEngineDatabase(dbtest::Engine::Server, dir, kScript, "relink");
    ASSERT_FALSE(connect.empty());
    Heard heard;
    db::Connection c;
    ASSERT_TRUE(c.Open(connect)) << c.LastError();
    ASSERT_TRUE(c.Execute("insert into Note(Body) values ('one')")) << c.LastError();

    std::string error;
    ASSERT_TRUE(server->Restart(error)) << error;
    EXPECT_EQ(First(c, "select count(*) from Note"), "1");
    EXPECT_EQ(heard.restored, 1);
    EXPECT_TRUE(c.Execute("insert into Note(Body) values ('two')")) << c.LastError();
    EXPECT_EQ(First(c, "select 'a\\b'"), "a\\b"); // the new link's session is pinned too

    // Inside a transaction the work is gone: the transaction fails and is reported so.
    ASSERT_TRUE(c.BeginTrans());
    ASSERT_TRUE(c.Execute("insert into Note(Body) values ('three')")) << c.LastError();
    ASSERT_TRUE(server->Restart(error)) << error;
    EXPECT_FALSE(c.Execute("insert into Note(Body) values ('four')"));
    EXPECT_NE(c.LastError().find("本次操作没有保存"), std::string::npos) << c.LastError();
    EXPECT_FALSE(c.Execute("insert into Note(Body) values ('five')"));
    EXPECT_FALSE(c.CommitTrans());
    EXPECT_EQ(heard.restored, 1);
    EXPECT_EQ(First(c, "select count(*) from Note"), "2");
    EXPECT_EQ(heard.restored, 2);

    // A desk at its login while the server is down logs in once it is back.
    CDbConnection desk;
    ASSERT_EQ(desk.Open(connect), 1) << desk.m_strError;
    ASSERT_TRUE(server->Stop(error)) << error;
    std::string users;
    EXPECT_EQ(QueryFirstColumn(&desk, "select Body from Note order by KeyId", users), -1);
    EXPECT_NE(desk.m_strError.find("连接已中断"), std::string::npos) << desk.m_strError;
    ASSERT_TRUE(server->StartAgain(error)) << error;
    EXPECT_EQ(QueryFirstColumn(&desk, "select Body from Note order by KeyId", users), 2) << desk.m_strError;
    EXPECT_EQ(users, "one;two");
}

// An impostor with a certificate of its own making asks for the password in the clear, as
// an md5 hash, or by SCRAM not bound to the TLS link: under require it gets nothing and the
// desk names the fix. Under verify-full the certificate proves the server, which gets the
// password as before.
TEST(ServerLink, NoPasswordToAServerThatCannotProveItKnowsIt)
{
    testsupport::TempDir dir;
    const std::string cert = dir.File("peer.crt"), key = dir.File("peer.key"), heard = dir.File("heard.txt");
    ASSERT_TRUE(MakeCertificate(cert, key));
    netpeers::PeerProcess peer;
    const int port = netpeers::FreePort();
    ASSERT_EQ(peer.Start({netpeers::Python(), testsupport::FixturePath("net/pg_tls_peer.py"), std::to_string(port),
                          cert, key, heard},
                         port, dir.File("peer.log")),
              "");
    const std::string password = "NeverToAnImpostor42";
    const std::string verified = ";SSL Mode=verify-full;SSL Root Cert=" + cert;
    struct Case
    {
        const char* user; // how the peer asks (see the script)
        const char* host;
        std::string tls;
        const char* heard;
    } cases[] = {
        {"clear", "127.0.0.1", "", "nothing"}, // require by default on a network
        {"clear", "127.0.0.1", ";SSL Mode=require", "nothing"},
        {"md5", "127.0.0.1", "", "nothing"},
        {"scram", "127.0.0.1", "", "nothing"},
        {"clear", "localhost", verified, "password"},
        {"md5", "localhost", verified, "password"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.user) + k.tls);
        testsupport::WriteFileBytes(heard, "");
        db::Connection c;
        EXPECT_FALSE(c.Open(std::string("Provider=PostgreSQL;Host=") + k.host + ";Port=" + std::to_string(port) +
                            ";Database=d;User ID=" + k.user + ";Password=" + password + k.tls));
        std::string said;
        for (int i = 0; i < 250 && (said = testsupport::ReadFileBytes(heard)).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(said, std::string(k.user) + ": " + k.heard + "\n");
        EXPECT_EQ(c.LastError().find(password), std::string::npos);
        if (std::string(k.heard) == "nothing") {
            for (const char* fix : {"scram-sha-256", "SSL Mode=verify-full", "SSL Root Cert"})
                EXPECT_NE(c.LastError().find(fix), std::string::npos) << c.LastError();
        }
    }
}

TEST_F(RelayedLink, AWriteWhoseAnswerWasLostIsReportedAndNeverSentAgain)
{
    OpenDatabase("once");
    struct Case
    {
        const char* body;
        bool throughRecordset;
        size_t withheld;
    } cases[] = {
        {"lost", false, SIZE_MAX}, // the whole answer lost
        {"unconfirmed", false, 6}, // all but the server's ready-for-query
        {"row", true, SIZE_MAX},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.body);
        relay->CutNextAnswer(k.withheld);
        bool ok = true;
        if (k.throughRecordset) {
            db::Recordset rs(std::shared_ptr<db::Connection>(&c, [](db::Connection*) {}));
            ok = rs.Open("select * from Note where 1 = 0") && rs.AddNew() &&
                 rs.SetText(rs.FindField("Body"), k.body) && rs.Update();
            if (!ok)
                c.SetLastError(rs.LastError());
        } else {
            ok = c.Execute(std::string("insert into Note(Body) values ('") + k.body + "')");
        }
        EXPECT_FALSE(ok);
        EXPECT_NE(c.LastError().find("与数据库服务器的连接中断，无法确定操作是否完成，请刷新后核对。"), std::string::npos)
            << c.LastError();
        EXPECT_EQ(First(c, std::string("select count(*) from Note where Body = '") + k.body + "'"), "1");
    }
    EXPECT_EQ(First(c, "select count(*) from Note"), "3");

    // A read whose answer was lost is read again on a new link: a query (its read-only
    // transaction's start cut) and a list's page (its one round trip cut).
    const int restored = heard.restored;
    relay->CutNextAnswer(SIZE_MAX, "BEGIN READ ONLY");
    EXPECT_EQ(First(c, "select string_agg(Body, ';' order by KeyId) from Note"), "lost;unconfirmed;row");
    EXPECT_EQ(heard.restored, restored + 1);
    db::PageQuery page(std::shared_ptr<db::Connection>(&c, [](db::Connection*) {}));
    page.SetStatement("Body", "Note", {}, "order by KeyId");
    ASSERT_TRUE(page.Load(db::PageQuery::From::Offset, 0, 20)) << page.LastError(); // prepared here
    relay->CutNextAnswer(SIZE_MAX); // the page's one statement (its Bind)
    ASSERT_TRUE(page.Load(db::PageQuery::From::Offset, 0, 20)) << page.LastError();
    ASSERT_EQ(page.RowCount(), 3);
    EXPECT_EQ(page.Text(2, 0), "row");
    EXPECT_EQ(heard.restored, restored + 2);
}

// A contains search's page reads a stretch of the order's index, counts it when its matches
// fall short, then filters the table: each a read of its own, none in a transaction, each
// read again on a new link when its answer is lost, and the needle meaning what the list's
// condition text says.
TEST_F(RelayedLink, AContainsSearchPageReadsAloneAndAgainOnANewLink)
{
    OpenDatabase("contains");
    // The needle o'%_b as the list writes it: "%" and "_" are the pattern's own, the quote
    // is the text's. Its few matches (3, 7, 8, 12, 15) lie apart, so a stretch of two rows
    // never fills a page of two and every page reads all three statements. The others would
    // match were the quote lost ("oxb") or "%" or "_" taken literally or as too much.
    const char* bodies[] = {"oxb", "o'b", "o'%_b", "xob", "o b", "o'b_", "xo'yyb", "o''b",
                            "o'b", "oxb", "ob'%_b", "o'\\b", "o'_", "xob", "zzo'zzzb", "o'b"};
    for (const char* body : bodies) {
        std::string quoted;
        for (const char* ch = body; *ch; ++ch)
            quoted += *ch == '\'' ? std::string("''") : std::string(1, *ch);
        ASSERT_TRUE(c.Execute("insert into Note(Body) values ('" + quoted + "')")) << c.LastError();
    }
    const std::string condition = "Body like '%o''%_b%'";
    ASSERT_EQ(First(c, "select string_agg(KeyId::text, ',' order by KeyId) from Note where " + condition),
              "3,7,8,12,15");

    db::PageQuery page(std::shared_ptr<db::Connection>(&c, [](db::Connection*) {}));
    page.SetStretchRows(2);
    page.SetStatement("KeyId,Body", "Note", {condition}, "order by KeyId");
    using From = db::PageQuery::From;
    struct Step
    {
        From from;
        long long offset;
        const char* keys;
    } const walk[] = {
        {From::Offset, 0, "3,7"}, {From::Offset, 2, "8,12"}, {From::Offset, 4, "15"},
        {From::Offset, 0, "3,7"}, {From::After, 0, "8,12"},  {From::After, 0, "15"},
        {From::Before, 0, "8,12"}, {From::Before, 0, "3,7"},
    };
    auto outside = [](const std::string& sent) {
        std::string upper = sent;
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return upper.find("BEGIN") == std::string::npos && upper.find("COMMIT") == std::string::npos
            && upper.find("START TRANSACTION") == std::string::npos;
    };
    // The first walk prepares the statements; the second shows which each page runs.
    relay->TakeSent();
    for (const Step& s : walk) {
        ASSERT_TRUE(page.Load(s.from, s.offset, 2)) << page.LastError();
        ASSERT_EQ(Keys(page), s.keys);
    }
    const std::string prepares = relay->TakeSent();
    EXPECT_TRUE(outside(prepares));
    const std::map<std::string, std::string> prepared = PreparedIn(prepares);
    const char* const forms[] = {"as brindo_stretch where", "select count(*) from (select 1 from", "brindo_found"};
    std::vector<std::map<std::string, std::string>> named(std::size(walk)); // per step: form's marker -> name
    for (size_t i = 0; i < std::size(walk); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(page.Load(walk[i].from, walk[i].offset, 2)) << page.LastError();
        ASSERT_EQ(Keys(page), walk[i].keys);
        const std::string sent = relay->TakeSent();
        EXPECT_TRUE(outside(sent)) << sent;
        for (const auto& [name, sql] : prepared) {
            if (sql.find("count(*)") == std::string::npos) { // a stretch is counted by the other conditions alone
                EXPECT_NE(sql.find("'%o''%_b%'"), std::string::npos) << sql;
            }
            if (sent.find(name + '\0') == std::string::npos)
                continue;
            for (const char* form : forms)
                if (sql.find(form) != std::string::npos)
                    named[i][form] = name;
        }
        EXPECT_EQ(named[i].size(), std::size(forms)) << sent;
    }
    EXPECT_EQ(heard.restored, 0);

    // Each statement's answer lost in turn: read again on a new link, the same page, one notice.
    for (const char* form : forms) {
        for (size_t i = 0; i < std::size(walk); ++i) {
            SCOPED_TRACE(std::string(form) + ", step " + std::to_string(i));
            const int restored = heard.restored;
            relay->CutNextAnswer(SIZE_MAX, named[i][form] + '\0');
            ASSERT_TRUE(page.Load(walk[i].from, walk[i].offset, 2)) << page.LastError();
            EXPECT_EQ(Keys(page), walk[i].keys);
            EXPECT_EQ(heard.restored, restored + 1);
            EXPECT_TRUE(outside(relay->TakeSent()));
        }
    }
}

TEST_F(RelayedLink, TheFirstSavesAfterARestartAreAllStored)
{
    OpenDatabase("first");
    ASSERT_EQ(Save(c, "before", false), "");
    db::PageQuery page(std::shared_ptr<db::Connection>(&c, [](db::Connection*) {}));
    page.SetStatement("Body", "Note", {}, "order by KeyId");
    ASSERT_TRUE(page.Load(db::PageQuery::From::Offset, 0, 20)) << page.LastError();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        std::string error;
        ASSERT_TRUE(server->Restart(error)) << error;
        if (round == 2) { // a list's page read again first, its statement prepared before
            EXPECT_TRUE(page.Load(db::PageQuery::From::Offset, 0, 20)) << page.LastError();
            EXPECT_EQ(page.RowCount(), 4);
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Save(c, "after" + std::to_string(round) + std::to_string(i), i == 1), "") << i;
        EXPECT_EQ(heard.restored, round);
    }
    EXPECT_EQ(First(c, "select count(*) from Note"), "7");
}

TEST(ServerLink, ATransactionCutByARestartFailsOnceAndTheNextSavesAreStored)
{
    PgServer* server = Server();
    enum Cut { BetweenStatements, InANestedOne, WaitingOnALock };
    for (const Cut cut : {BetweenStatements, InANestedOne, WaitingOnALock}) {
        SCOPED_TRACE(cut);
        testsupport::TempDir dir;
        const std::string connect = dbtest::MakeEngineDatabase(dbtest::Engine::Server, dir, kScript, "cut");
        ASSERT_FALSE(connect.empty());
        Heard heard;
        db::Connection c, other;
        ASSERT_TRUE(c.Open(connect)) << c.LastError();
        ASSERT_TRUE(other.Open(connect)) << other.LastError();
        ASSERT_EQ(Save(c, "kept", false), "");

        ASSERT_TRUE(c.BeginTrans()) << c.LastError();
        ASSERT_TRUE(c.Execute("insert into Note(Body) values ('cut')")) << c.LastError();
        std::string error;
        bool ok = true;
        if (cut == InANestedOne) { // as an import's savepoint for each record
            ASSERT_TRUE(c.BeginTrans()) << c.LastError();
        }
        if (cut == WaitingOnALock) {
            ASSERT_TRUE(other.BeginTrans()) << other.LastError();
            ASSERT_TRUE(other.LockRow("Note", "KeyId", 1)) << other.LastError();
            c.SetBusyTimeout(60000);
            std::thread save([&] { ok = c.LockRow("Note", "KeyId", 1); });
            const std::string waiting = "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_stat_activity WHERE "
                                        "wait_event_type = 'Lock') THEN RAISE EXCEPTION 'not yet'; END IF; END $$";
            for (int tries = 0; tries < 200 && !server->Exec(waiting, error); ++tries)
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            EXPECT_TRUE(server->Restart(error)) << error;
            save.join();
            // The shutdown may end the lock holder's session first, and the lock pass to this
            // one before it ends too: the cut then shows at the transaction's next statement.
            if (ok)
                ok = c.Execute("insert into Note(Body) values ('cut too')");
            // The other desk, in this process, ends its transaction too: one still open in
            // the process would keep the notice back.
            other.RollbackTrans();
        } else {
            ASSERT_TRUE(server->Restart(error)) << error;
            ok = c.Execute("insert into Note(Body) values ('cut too')");
        }
        EXPECT_FALSE(ok);
        EXPECT_NE(c.LastError().find("与数据库服务器的连接中断，本次操作没有保存，请重试。"), std::string::npos)
            << c.LastError();
        EXPECT_FALSE(c.Execute("insert into Note(Body) values ('still cut')")) << "the rest of the transaction";
        EXPECT_TRUE(c.RollbackTrans()) << c.LastError(); // the whole transaction ends, nested or not
        EXPECT_FALSE(c.InTransaction());
        EXPECT_EQ(heard.restored, 0);

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Save(c, "next" + std::to_string(i), i == 1), "") << i;
        EXPECT_EQ(heard.restored, 1);
        EXPECT_EQ(First(c, "select string_agg(Body, ';' order by KeyId) from Note"), "kept;next0;next1;next2");
    }
}

// Last: the server keeps TLS and a TCP port for the rest of the process.
TEST(ServerLink, VerifyFullChecksTheServersNameAgainstItsCertificate)
{
    PgServer* server = Server();
    testsupport::TempDir dir;
    const std::string connect = dbtest::MakeEngineDatabase(dbtest::Engine::Server, dir, kScript, "tls");
    ASSERT_FALSE(connect.empty());
    const std::string cert = dir.File("server.crt"), key = dir.File("server.key");
    ASSERT_TRUE(MakeCertificate(cert, key));
    std::string error;
    ASSERT_TRUE(server->EnableTls(cert, key, error)) << error;
    const std::string database = connect.substr(connect.find("Database="));
    auto over = [&](const std::string& host, const std::string& tls) {
        return "Provider=PostgreSQL;Host=" + host + ";Port=" + std::to_string(server->Port()) + ";" +
               database.substr(0, database.find(";Password=")) + ";Password=" + server->Password() + tls;
    };
    const std::string encrypted = "select ssl::text from pg_stat_ssl where pid = pg_backend_pid()";
    struct Case
    {
        std::string connect;
        bool opens;
    } cases[] = {
        {over("localhost", ";SSL Mode=verify-full;SSL Root Cert=" + cert), true},
        {over("127.0.0.1", ";SSL Mode=verify-full;SSL Root Cert=" + cert), false}, // not the certificate's name
        {over("127.0.0.1", ""), true}, // require by default on a network: SCRAM bound to the link
        {over("127.0.0.1", ";SSL Mode=disable"), true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.connect);
        db::Connection c;
        ASSERT_EQ(c.Open(k.connect), k.opens) << c.LastError();
        if (!k.opens) {
            EXPECT_NE(c.LastError().find("证书"), std::string::npos) << c.LastError();
            continue;
        }
        EXPECT_EQ(First(c, encrypted), k.connect.find("disable") == std::string::npos ? "true" : "false");
    }
}
