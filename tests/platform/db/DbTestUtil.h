#pragma once
// A fresh database file for each test: the delivered schema, or a script of the test's own.

#include "platform/db/Connection.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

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

} // namespace dbtest
