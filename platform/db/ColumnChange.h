#pragma once
// The two column changes the program sends that no engine runs as written: "ALTER TABLE t
// ALTER COLUMN c type" (the file rebuilds the table) and "ALTER TABLE t ADD [COLUMN] c type
// constraints" (each engine adds its own rules for the type). UTF-8.

#include <string>

namespace db {

struct ColumnChange
{
    enum class Kind { Alter, Add };
    Kind kind = Kind::Alter;
    std::string table;       // as written, quotes kept
    std::string column;      // as written, quotes kept
    std::string type;        // the declared type
    std::string constraints; // Add: what follows the type, from the blanks before it
};

// Reads a statement as one of the two (blanks and comments anywhere between words, ";" at
// the end); false for anything else, a missing type or a second statement after ";", which
// then goes to the engine as written.
bool ReadColumnChange(const std::string& sql, ColumnChange& change);

} // namespace db
