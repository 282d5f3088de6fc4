#pragma once
// Statement pieces the list views build from grid cells and category paths. Plain text
// functions, so the rules are tested without windows.

#include <string>
#include <string_view>

namespace listsql {

// A record key read from a grid cell: the positive integer it holds, else 0 (the row is
// then skipped; a cell's text never reaches a statement).
int ParseRowKey(const char* cellText);

// The condition selecting records filed under a category path (its sub-categories
// included): "classpath like '<path>%' escape '\' ", with "%", "_" and "\" in the path
// matched literally and single quotes doubled. Empty for an empty path.
std::string ClassPathCondition(std::string_view path);

// The " from ..." part of a list's statement, without its order clause; empty when the
// statement holds no " from ". Both words count only outside quoted text.
std::string FromClause(std::string_view listSql);

// The sum statement over a list's statement: everything before the first " from "
// becomes "select sum(<expr>) as asSumup" and the text is cut at the first " order "
// after it, both outside quoted text. Empty when the statement holds no " from ".
std::string TotalStatement(std::string_view listSql, std::string_view sumExpr = "fdtotal");

// Whether a list's condition asks for "<flag>=1" (blanks and case ignored), as the sales
// channel and provider lists do: a record added there must carry the flag to stay listed.
bool ConditionSetsFlag(std::string_view condition, std::string_view flag);

} // namespace listsql
