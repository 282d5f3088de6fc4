#pragma once
// Names of the user-defined columns (d1 to d64) and the checks that let a name read from
// stored data into SQL: it must be such a name and a real column of its table.

#include <string>
#include <string_view>
#include <vector>

class CDbConnection;

namespace userfields {

constexpr int kMaxFields = 64;

// "d1" .. "d64" (either case, no leading zero).
bool IsUserFieldName(std::string_view name);
// Letters, digits and "_", not starting with a digit: safe to write into a statement.
bool IsTableName(std::string_view name);
// The column names of the table in table order; false (error in the connection) when
// the table cannot be read.
bool ReadColumnNames(CDbConnection* pDb, std::string_view table, std::vector<std::string>& names);
// A key read from a grid cell or stored text: the positive integer it holds, else 0.
int ParseKey(std::string_view text);
// True when a name of the list equals the name, case ignored.
bool ContainsName(const std::vector<std::string>& names, std::string_view name);

} // namespace userfields
