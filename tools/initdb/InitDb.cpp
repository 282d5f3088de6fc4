// Creates the program's database file from the schema when the file is missing, with the
// initial account "roded". Its password comes from the setting BRINDO_INITIAL_PASSWORD
// (environment, UTF-8), default "roded", and is stored as an Argon2id hash. The account
// carries every right the command table checks (a shell test compares the two), so no
// command is refused to everyone on a fresh database.
//
// Usage: brindo-initdb <schema.sql> <database file | connection string>
// A connection string with Provider=PostgreSQL creates the database it names on that
// server (the role needs the right to create databases), with the same account; the
// password may come from libpq's own PGPASSWORD or ~/.pgpass rather than the command line.
#include "platform/db/Connection.h"
#include "platform/db/ConnectionStringText.h"
#include "platform/sys/PasswordHash.h"
#include "platform/text/Gbk.h"
#include "shared/db/SqlText.h"
#include "shared/settings/Privilege.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

bool NamesServer(const std::string& target)
{
    for (const auto& [key, value] : db::SplitConnectionString(target)) {
        std::string k = key, v = value;
        for (std::string* t : {&k, &v})
            for (char& c : *t)
                c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        if (k == "provider")
            return v == "postgresql";
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: brindo-initdb <schema.sql> <database file | connection string>\n");
        return 2;
    }
    const std::string schemaPath = argv[1];
    const std::string target = argv[2];
    const bool server = NamesServer(target);
    struct stat st;
    if (!server && ::lstat(target.c_str(), &st) == 0)
        return 0; // an existing database is never replaced

    std::ifstream in(schemaPath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "brindo-initdb: cannot read %s\n", schemaPath.c_str());
        return 1;
    }
    std::stringstream schema;
    schema << in.rdbuf();

    const char* setting = std::getenv("BRINDO_INITIAL_PASSWORD");
    std::string password;
    // The login compares the typed text in the program's encoding (GBK).
    if (!text::Utf8ToGbk(setting && *setting ? setting : "roded", password)) {
        std::fprintf(stderr, "brindo-initdb: BRINDO_INITIAL_PASSWORD holds a character the program cannot type\n");
        return 1;
    }
    std::string hash;
    if (!sys::HashPassword(password, hash)) {
        std::fprintf(stderr, "brindo-initdb: cannot hash the password\n");
        return 1;
    }
    // The script is UTF-8 text; the program's literals are GBK.
    std::string rodedRights;
    text::GbkToUtf8(std::string(kAddOrderRight) + ",发放工资", rodedRights);
    std::string script = schema.str();
    script += "\nINSERT INTO UserData(KeyId, UserName, UserPass, Privilege) VALUES (1, 'roded', " +
              QuoteSqlText(hash) + ", " + QuoteSqlText(rodedRights) + ");\n";
    std::string error;
    // A server database that exists already is refused by the server, never replaced.
    const bool created =
        server ? db::CreateServerDatabase(target, script, error) : db::CreateDatabaseFile(target, script, error);
    if (!created) {
        std::fprintf(stderr, "brindo-initdb: %s\n", text::ToUtf8Lenient(error).c_str());
        return 1;
    }
    std::printf("brindo-initdb: created %s\n", server ? "the database on the server" : target.c_str());
    return 0;
}
