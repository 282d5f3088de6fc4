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

// A failure text of this layer taken apart again, for a message that shows the user only
// the Chinese words and names the field as the user knows it.
struct EngineFailure
{
    std::string reason; // the layer's Chinese words; empty when the engine's words are all there is
    std::string column; // the column the failure names, as the table spells it; empty for none
    size_t columnAt = std::string::npos; // where reason names the column, when it does
};
EngineFailure ReadEngineFailure(std::string_view gbkError);
// True when the failure says the database server cannot be reached (not up, link cut).
bool IsServerUnreachable(std::string_view gbkError);

} // namespace db
