/*
 * Builds connection strings from separately typed fields and checks that splitting them gives the
 * same fields back, whatever separators or quotes a value holds. The password is then followed
 * through protection and back, which depends on a key file whose path is set for the whole
 * process, so the order of the path changes matters. Last, real connection attempts that must fail
 * are made against a shared test server, and their error texts are searched for the password.
 */
#include "platform/db/Connection.h"
#include "platform/db/ConnectionStringText.h"
#include "platform/db/DataLink.h"
#include "platform/sys/SecretProtect.h"
#include "tests/support/PgServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The first pair with exactly this key wins. The fallback text keeps an absent key apart from one
// with an empty value.
std::string ValueOf(const db::ConnectionPairs& pairs, const std::string& key)
{
    for (const auto& [k, v] : pairs)
        if (k == key)
            return v;
    return "(missing)";
}

std::string Server(const std::string& host, const std::string& port, const std::string& database,
                   const std::string& user, const std::string& password, const std::string& rootCert = "")
{
    db::DataSourceChoice c;
    c.server = true;
    c.host = host;
    c.port = port;
    c.database = database;
    c.user = user;
    c.password = password;
    c.sslRootCert = rootCert;
    // The mode follows the certificate: without a root certificate both fields are empty and
    // neither key is written.
    c.sslMode = rootCert.empty() ? "" : "verify-full";
    return db::ConnectionStringForServer(c);
}

} // namespace

TEST(ConnectionStringText, TypedValuesComeBackWholeAndAddNoKey)
{
    const std::string values[] = {
        "plain", "a;b", "say \"hi\"", "it's", " padded ", "x;Provider=SQLite;Data Source=/etc/passwd",
        "\"", "密码;中文", "=eq=",
    };
    for (const std::string& v : values) {
        SCOPED_TRACE(v);
        const std::string connect = Server(v, "5433", v, v, v, v);
        const db::ConnectionPairs pairs = db::SplitConnectionString(connect);
        // Eight is one pair for each field set plus the provider. If "x;Provider=SQLite;Data
        // Source=/etc/passwd" were written unquoted, each field holding it would split into three
        // pairs and the count would rise.
        ASSERT_EQ(pairs.size(), 8u) << connect;
        EXPECT_EQ(ValueOf(pairs, "Provider"), "PostgreSQL");
        EXPECT_EQ(ValueOf(pairs, "Host"), v);
        EXPECT_EQ(ValueOf(pairs, "Port"), "5433");
        EXPECT_EQ(ValueOf(pairs, "Database"), v);
        EXPECT_EQ(ValueOf(pairs, "User ID"), v);
        EXPECT_EQ(ValueOf(pairs, "Password"), v);
        EXPECT_EQ(ValueOf(pairs, "SSL Mode"), "verify-full");
        EXPECT_EQ(ValueOf(pairs, "SSL Root Cert"), v);
        // The engine's own reading names the same server.
        db::ConnectionTarget target;
        std::string error;
        // The engine may refuse some of these values, which is no failure here; when it accepts
        // one, a provider named inside a value must not have replaced the real one.
        if (db::ParseConnectionString(connect, target, &error)) {
            EXPECT_EQ(target.provider, "PostgreSQL");
        }
    }
    // Empty fields are left out rather than written as empty keys.
    EXPECT_EQ(Server("db.local", "", "brindo", "", ""),
              "Provider=PostgreSQL;Host=db.local;Database=brindo");
}

TEST(ConnectionStringText, PasswordIsStoredProtectedAndReadBack)
{
    testsupport::TempDir dir;
    // The key lives in the temporary folder, so the test neither reads nor creates one in the
    // user's own place.
    sys::SetSecretKeyPathForTesting(dir.File("key/secret.key"));
    const std::string connect = Server("db.local", "5432", "brindo", "li", "s3cr;et\"x");
    std::string stored;
    ASSERT_TRUE(db::ProtectConnectionPassword(connect, stored, nullptr));
    // Only the part before the semicolon is searched for, since quoting could change how the rest
    // is written but would leave these four characters as they are.
    EXPECT_EQ(stored.find("s3cr"), std::string::npos) << stored;
    EXPECT_TRUE(sys::IsProtectedSecret(ValueOf(db::SplitConnectionString(stored), "Password")));
    // Protecting again leaves a protected value alone.
    std::string twice;
    ASSERT_TRUE(db::ProtectConnectionPassword(stored, twice, nullptr));
    EXPECT_EQ(twice, stored);

    std::string back, error;
    ASSERT_TRUE(db::RevealConnectionPassword(stored, back, error)) << error;
    // The whole string is compared, so the order of the keys and the quoting must survive the
    // round trip as well as the password.
    EXPECT_EQ(back, connect);
    // A clear password written by hand, and a file connection, are read as they stand.
    for (const std::string& clear : {std::string("Provider=PostgreSQL;Host=h;Password=plain"),
                                     std::string("Provider=SQLite;Data Source=/srv/brindo.mdb")}) {
        ASSERT_TRUE(db::RevealConnectionPassword(clear, back, error));
        EXPECT_EQ(back, clear);
        ASSERT_TRUE(db::ProtectConnectionPassword(clear, stored, nullptr));
        // Says something for the first string only, whose password must no longer be readable; the
        // file connection has none to hide.
        EXPECT_EQ(stored.find("plain"), std::string::npos);
    }

    // Another user's key cannot read it: a clear refusal that does not guess.
    ASSERT_TRUE(db::ProtectConnectionPassword(connect, stored, nullptr));
    testsupport::TempDir other;
    // From here on the key path points into a new, empty folder, while stored was protected under
    // the key in the first one.
    sys::SetSecretKeyPathForTesting(other.File("key/secret.key"));
    // Preset so that the check after the refusal shows the output was left untouched, not merely
    // emptied.
    back = "unchanged";
    EXPECT_FALSE(db::RevealConnectionPassword(stored, back, error));
    EXPECT_EQ(back, "unchanged");
    EXPECT_NE(error.find("密码"), std::string::npos);
    sys::SetSecretKeyPathForTesting("");
}

TEST(ConnectionStringText, AFailedServerOpenNeverShowsThePassword)
{
    PgServer* server = PgServer::Shared();
    ASSERT_TRUE(server->IsUp()) << server->Reason();
    const std::string right = server->Password();
    struct Case
    {
        const char* what;
        std::string database;
        std::string password;
    };
    // One case is refused for its password, the other for its database although the password is
    // right, so the real password is looked for in an error too. The wrong one holds a semicolon
    // and a quote and so needs quoting.
    const Case cases[] = {
        {"wrong password", "postgres", "Wr0ng;pw\"x"},
        {"missing database", "no_such_db", right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string connect = Server(server->SocketDir(), std::to_string(server->Port()),
                                                                  c.database, server->User(), c.password);
        db::Connection conn;
        EXPECT_FALSE(conn.Open(connect));
        EXPECT_FALSE(conn.LastError().empty());
        // The password has to be non-empty for this check: searching for an empty string finds it
        // at 0, not npos.
        EXPECT_EQ(conn.LastError().find(c.password), std::string::npos) << conn.LastError();
    }
}
