// A backup file chosen for a restore: it is refused with a reason, or the restore's work
// database holds exactly the rows a plain read of the file's tables of the schema gives,
// the program's columns and the user-defined ones, value for value.
#include "platform/db/BackupFile.h"
#include "platform/db/SqliteStatement.h"
#include "tests/fuzz/FuzzTarget.h"

#include <sqlite3.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Texts(sqlite3* db, const std::string& sql)
{
    std::vector<std::string> out;
    db::SqliteStatement st;
    std::string error;
    fuzz::Require(st.Prepare(db, sql, error), "a statement of the check prepares");
    while (sqlite3_step(st.Get()) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st.Get(), 0);
        out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    return out;
}

bool Run(sqlite3* db, const std::string& sql)
{
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::ScratchDir() + "backup.bak";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    std::string error;
    db::CopyFailure why = db::CopyFailure::None;
    db::SqliteHandle restored = db::OpenSchemaDatabase(error);
    fuzz::Require(restored != nullptr, "the schema builds");
    if (!db::ReadBackupFile(path, restored.get(), {}, error, why)) {
        fuzz::Require(why != db::CopyFailure::None && !error.empty(), "a refusal says why");
        return 0;
    }
    // The same rows by plain statements: the file attached, each table's shared columns
    // copied into a fresh database of the schema with the user-defined columns added.
    db::SqliteHandle expected = db::OpenSchemaDatabase(error);
    // An attached file's schema must parse whole, which a file opened on its own need not:
    // errors in it are passed over, as they are there.
    sqlite3_db_config(expected.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    fuzz::Require(Run(expected.get(), "PRAGMA writable_schema = ON") && Run(expected.get(), "ATTACH '" + path + "' AS src"),
                  "a restored file attaches");
    std::vector<std::string> tables;
    fuzz::Require(db::ListTables(restored.get(), tables, error), "the tables list");
    for (const std::string& table : tables) {
        const std::string quoted = db::QuoteIdentifier(table);
        const std::string literal = "'" + table + "'";
        const std::vector<std::string> own = Texts(expected.get(), "SELECT name FROM pragma_table_info(" + literal + ")");
        const std::vector<std::string> all = Texts(restored.get(), "SELECT name FROM pragma_table_info(" + literal + ")");
        for (size_t i = own.size(); i < all.size(); ++i) {
            const std::vector<std::string> type =
                Texts(restored.get(), "SELECT type FROM pragma_table_info(" + literal + ") WHERE name = '" + all[i] + "'");
            fuzz::Require(Run(expected.get(), "ALTER TABLE " + quoted + " ADD COLUMN " + db::QuoteIdentifier(all[i]) +
                                                  " " + type.at(0)),
                          "a user-defined column is added");
        }
        const std::vector<std::string> shared =
            Texts(expected.get(), "SELECT r.name FROM pragma_table_info(" + literal + ") r WHERE EXISTS (SELECT 1 FROM "
                                  "pragma_table_info(" + literal + ", 'src') f WHERE f.name = r.name COLLATE NOCASE)");
        std::string names, values;
        for (const std::string& c : all)
            values += (values.empty() ? "quote(" : " || '|' || quote(") + db::QuoteIdentifier(c) + ")";
        for (const std::string& c : shared)
            names += (names.empty() ? "" : ",") + db::QuoteIdentifier(c);
        if (!names.empty())
            fuzz::Require(Run(expected.get(), "INSERT INTO main." + quoted + "(" + names + ") SELECT " + names +
                                                  " FROM src." + quoted + " NOT INDEXED"),
                          "the rows a restore took insert again");
        const std::string rows = "SELECT " + values + " FROM main." + quoted + " ORDER BY rowid";
        fuzz::Require(Texts(restored.get(), rows) == Texts(expected.get(), rows), "the restored rows are the file's");
    }
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The schema read from the resources and the engine's first-use set-up, before the
    // first input, which would otherwise run more code than the same input later.
    db::SchemaScript();
    const uint8_t none = 0;
    LLVMFuzzerTestOneInput(&none, 0);
    return 0;
}
