#pragma once
// A fresh database for each test: the delivered schema, or a script of the test's own; a
// file, or a database on the test server for the suites that run on both engines.

#include "platform/db/Connection.h"
#include "tests/support/PgServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace dbtest {

inline std::string SchemaPath()
{
    const char* source = std::getenv("BRINDO_SOURCE_DIR");
    return std::string(source ? source : ".") + "/resources/schema.sql";
}

inline std::string SchemaScript()
{
    return testsupport::ReadFileBytes(SchemaPath());
}

// Creates <dir>/name from the script and returns its connection string.
inline std::string MakeDatabase(const testsupport::TempDir& dir, const std::string& script,
                                const std::string& name = "brindo.mdb")
{
    std::string error;
    EXPECT_TRUE(db::CreateDatabaseFile(dir.File(name), script, error)) << error;
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir.File(name);
}

inline std::shared_ptr<db::Connection> OpenDatabase(const std::string& connect)
{
    auto c = std::make_shared<db::Connection>();
    EXPECT_TRUE(c->Open(connect)) << c->LastError();
    return c;
}

enum class Engine { File, Server };

inline std::string EngineName(const ::testing::TestParamInfo<Engine>& info)
{
    return info.param == Engine::File ? "File" : "Server";
}

// A new database on the engine from the script; its connection string, or empty after a
// test failure (a server that cannot start fails the server half, never skips it).
inline std::string MakeEngineDatabase(Engine engine, const testsupport::TempDir& dir, const std::string& script,
                                      const std::string& name = "brindo")
{
    if (engine == Engine::File)
        return MakeDatabase(dir, script, name + ".mdb");
    PgServer* server = PgServer::Shared();
    if (!server->IsUp()) {
        ADD_FAILURE() << "no test server: " << server->Reason();
        return {};
    }
    static int serial = 0;
    const std::string database = name + "_" + std::to_string(::getpid()) + "_" + std::to_string(++serial);
    const std::string connect = server->ConnectionString(database);
    std::string error;
    if (!db::CreateServerDatabase(connect, script, error)) {
        ADD_FAILURE() << error;
        return {};
    }
    return connect;
}

} // namespace dbtest
