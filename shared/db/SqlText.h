#pragma once
// The one place that turns a text into an SQL string literal.

#include <string>
#include <string_view>

// 'text' with every single quote doubled: O'Brien becomes 'O''Brien'.
std::string QuoteSqlText(std::string_view text);
