/*
 * Creates the database file from the schema script, then reopens it through CDbConnection and
 * inserts three users. It stops at the first step that fails and leaves behind what was already
 * made.
 */
#include "tests/shell/ShellTestSupport.h"

#include "platform/db/Connection.h"
#include "platform/sys/PasswordHash.h"
#include "shared/db/DbConnection.h"
#include "tests/platform/db/DbTestUtil.h"

namespace shelltest {

// The folder must end with a separator, because the file name is simply appended to it.
bool MakeProgramDatabase(const std::string& dir)
{
    std::string error;
    if (!db::CreateDatabaseFile(dir + "brindo.mdb", dbtest::SchemaScript(), error))
        return false;
    // Hashing is slow on purpose; one hash serves every database of the run.
    static const std::string hash = [] {
        std::string h;
        sys::HashPassword("roded", h);
        return h;
    }();
    // HashPassword's own result is not looked at; an empty hash stands for failure, and being
    // static it fails every later call too.
    if (hash.empty())
        return false;
    CDbConnection connection;
    if (connection.Open("Provider=SQLite;Data Source=" + dir + "brindo.mdb") != 1)
        return false;
    for (const std::string& sql :
         { "INSERT INTO UserData(KeyId, UserName, UserPass, Privilege) VALUES (1, 'roded', '" + hash + "', '')",
           std::string("INSERT INTO UserData(KeyId, UserName, UserPass, Privilege) VALUES (2, 'zhang', 'Pw1', '发放工资')"),
           std::string("INSERT INTO UserData(KeyId, UserName, UserPass, Privilege) VALUES (3, 'li', 'li', '')") })
        if (connection.Execute(sql) != 1)
            return false;
    return true;
}

} // namespace shelltest
