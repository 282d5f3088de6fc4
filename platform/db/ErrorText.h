#pragma once
// What the user reads when the engine fails: the common conditions described in Chinese
// first, as the driver of the original desktop said them, then the engine's own words,
// which stay useful to whoever looks into the fault. GBK.

#include <string>
#include <string_view>

namespace db {

// extendedCode: the engine's (extended) result code; engineText: its message in UTF-8.
std::string DescribeEngineError(int extendedCode, std::string_view engineText);

// sqlstate: the database server's five-character condition code (empty when none);
// serverText: its message in UTF-8. The same descriptions as the embedded engine's.
std::string DescribeServerError(std::string_view sqlstate, std::string_view serverText);

} // namespace db
