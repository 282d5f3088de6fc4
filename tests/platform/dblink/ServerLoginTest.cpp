// Why a desk's login to the server is refused, against this process's own test server with
// TLS and pg_hba.conf rules written for the case: each refusal is named for what it is (the
// access rules, the certificate, the password, a rule that asks for none, a socket under
// require), also when the server words its refusals in another language.
#include "platform/db/Connection.h"
#include "tests/platform/db/DbTestUtil.h"
#include "tests/platform/dblink/SelfSignedCert.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

enum class Said { Opens, AccessRule, Password, Certificate, NoPasswordAsked, SocketUnderRequire };

// What the message must hold by cause, and the other causes' words it must not.
void ExpectSaid(Said said, const std::string& role, const std::string& message)
{
    const std::string md5Advice = "请在服务器上为该用户设置 scram-sha-256 密码";
    std::vector<std::string> wanted, unwanted;
    switch (said) {
    case Said::Opens: return;
    case Said::AccessRule:
        wanted = {"pg_hba.conf", "不允许用户 " + role + " 从这台电脑的地址连接数据库"};
        unwanted = {"证书", "密码错误", md5Advice};
        break;
    case Said::Password:
        wanted = {"用户名或密码错误。\n若密码无误，请在服务器上为该用户重新设置 scram-sha-256 密码。"};
        unwanted = {"pg_hba", "证书"};
        break;
    case Said::Certificate: wanted = {"证书"}, unwanted = {"pg_hba", "密码错误", md5Advice}; break;
    case Said::NoPasswordAsked:
        wanted = {"trust", "改为 scram-sha-256", "SSL Mode=verify-full"};
        unwanted = {"密码错误", md5Advice};
        break;
    case Said::SocketUnderRequire:
        wanted = {"套接字", "主机名", "SSL Mode=disable"};
        unwanted = {"pg_hba", "密码错误", md5Advice};
        break;
    }
    for (const std::string& w : wanted)
        EXPECT_NE(message.find(w), std::string::npos) << w << " in: " << message;
    for (const std::string& u : unwanted)
        EXPECT_EQ(message.find(u), std::string::npos) << u << " in: " << message;
    EXPECT_EQ(message.find("LOCATION"), std::string::npos) << message;
}

} // namespace

// Last in the process: the server keeps TLS, a TCP port and these roles.
TEST(ServerLogin, EachRefusalSaysWhatToChange)
{
    PgServer* server = PgServer::Shared();
    ASSERT_TRUE(server->IsUp()) << server->Reason();
    testsupport::TempDir dir;
    const std::string connect =
        dbtest::MakeEngineDatabase(dbtest::Engine::Server, dir, "CREATE TABLE Note (KeyId INTEGER PRIMARY KEY);", "login");
    ASSERT_FALSE(connect.empty());
    const std::string database = connect.substr(connect.find("Database=") + 9, connect.find(";User") - connect.find("Database=") - 9);
    const std::string cert = dir.File("server.crt"), key = dir.File("server.key");
    const std::string otherCert = dir.File("other.crt"), otherKey = dir.File("other.key");
    ASSERT_TRUE(MakeCertificate(cert, key) && MakeCertificate(otherCert, otherKey));
    std::string error;
    ASSERT_TRUE(server->EnableTls(cert, key, error)) << error;
    const std::string password = "Login-Pass-42";
    // login_md5: a password stored as md5, as one set under an older server is.
    ASSERT_TRUE(server->Exec("CREATE ROLE login_scram LOGIN PASSWORD '" + password + "';"
                             "CREATE ROLE login_trusted LOGIN; CREATE ROLE login_lan LOGIN PASSWORD '" + password + "';"
                             "CREATE ROLE login_rejected LOGIN PASSWORD '" + password + "';"
                             "CREATE ROLE login_nowhere LOGIN PASSWORD '" + password + "';"
                             "SET password_encryption = 'md5'; CREATE ROLE login_md5 LOGIN PASSWORD '" + password + "';"
                             "RESET password_encryption",
                             error))
        << error;
    // As Debian's default rules ask for scram-sha-256 on every host line, and the README's
    // network rule admits one network only.
    ASSERT_TRUE(server->SetAccessRules("hostssl all login_rejected 127.0.0.1/32 reject\n"
                                       "hostssl all login_trusted 127.0.0.1/32 trust\n"
                                       "hostssl all login_lan 192.168.1.0/24 scram-sha-256\n"
                                       "hostssl all login_scram 127.0.0.1/32 scram-sha-256\n"
                                       "local all login_scram scram-sha-256\n"
                                       "local all login_lan peer\n"
                                       "host all login_md5 127.0.0.1/32 scram-sha-256",
                                       error))
        << error;
    struct Restore
    {
        PgServer* server;
        ~Restore()
        {
            std::string why;
            EXPECT_TRUE(server->Exec("ALTER SYSTEM RESET lc_messages", why)) << why;
            EXPECT_TRUE(server->SetAccessRules("", why)) << why;
        }
    } restore{server};

    const std::string require = ";SSL Mode=require", disable = ";SSL Mode=disable";
    const std::string verified = ";SSL Mode=verify-full;SSL Root Cert=" + cert;
    const std::string port = std::to_string(server->Port());
    struct Case
    {
        std::string role;
        std::string host;
        std::string tls;
        Said said;
        std::string typed = "Login-Pass-42";
    } cases[] = {
        {"login_scram", "127.0.0.1", "", Said::Opens},
        {"login_scram", "localhost", verified, Said::Opens},
        {"login_scram", server->SocketDir(), "", Said::Opens},
        {"login_nowhere", "127.0.0.1", "", Said::AccessRule},
        {"login_nowhere", "localhost", verified, Said::AccessRule},
        {"login_lan", "127.0.0.1", require, Said::AccessRule},
        {"login_rejected", "127.0.0.1", require, Said::AccessRule},
        {"login_lan", server->SocketDir(), "", Said::AccessRule}, // a peer rule: not this system user
        {"login_rejected", "localhost", verified, Said::AccessRule},
        {"login_scram", "127.0.0.1", disable, Said::AccessRule}, // a hostssl rule takes TLS only
        {"login_scram", "127.0.0.1", "", Said::Password, "wrong"},
        {"login_scram", "localhost", verified, Said::Password, "wrong"},
        {"login_md5", "127.0.0.1", "", Said::Password},
        {"login_md5", "127.0.0.1", require, Said::Password},
        {"login_md5", "localhost", verified, Said::Password},
        {"login_md5", "127.0.0.1", disable, Said::Password},
        {"login_trusted", "127.0.0.1", require, Said::NoPasswordAsked},
        {"login_trusted", "localhost", verified, Said::Opens},
        {"login_scram", server->SocketDir(), require, Said::SocketUnderRequire},
        {"login_scram", "127.0.0.1", ";SSL Mode=verify-full;SSL Root Cert=" + cert, Said::Certificate}, // not its name
        {"login_scram", "localhost", ";SSL Mode=verify-full;SSL Root Cert=" + otherCert, Said::Certificate},
        {"login_scram", "localhost", ";SSL Mode=verify-full;SSL Root Cert=" + dir.File("none.crt"), Said::Certificate},
    };
    auto run = [&](const Case& k) {
        SCOPED_TRACE(k.role + "@" + k.host + k.tls + " typing " + k.typed);
        db::Connection c;
        const bool opened = c.Open("Provider=PostgreSQL;Host=" + k.host + ";Port=" + port + ";Database=" + database +
                                   ";User ID=" + k.role + ";Password=" + k.typed + k.tls);
        ASSERT_EQ(opened, k.said == Said::Opens) << c.LastError();
        EXPECT_EQ(c.LastError().find(k.typed), std::string::npos);
        ExpectSaid(k.said, k.role, c.LastError());
    };
    for (const Case& k : cases)
        run(k);

    // A server that words its refusals in German is read by their codes.
    ASSERT_TRUE(server->Exec("ALTER SYSTEM SET lc_messages = 'de_DE.UTF-8'", error)) << error;
    ASSERT_TRUE(server->Restart(error)) << error;
    db::Connection probe;
    EXPECT_FALSE(probe.Open("Provider=PostgreSQL;Host=127.0.0.1;Port=" + port + ";Database=" + database +
                            ";User ID=login_md5;Password=" + password));
    if (probe.LastError().find("password authentication failed") != std::string::npos)
        GTEST_SKIP() << "the server has no German messages: " << probe.LastError();
    for (const Case& k : cases)
        if (k.said == Said::AccessRule || k.said == Said::Password)
            run(k);
}
