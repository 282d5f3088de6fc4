#pragma once
// The one place that turns a text into an SQL string literal.

#include <string>
#include <string_view>

// 'text' with every single quote doubled: O'Brien becomes 'O''Brien'.
std::string QuoteSqlText(std::string_view text);

// A double as an SQL number in the C locale with six decimals; empty for infinity and NaN,
// which have no literal (the bare word "inf" would be read as a column name).
std::string SqlDoubleLiteral(double value);
// The error a builder keeps for a value that has no literal.
std::string NotFiniteError(std::string_view field, double value);
