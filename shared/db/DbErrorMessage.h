#pragma once
// What the user reads when a database statement fails: what happened, in Chinese, a field
// named by the caption the user knows it by, and never the statement or the engine's own
// words. Those two go to trace.log, where whoever looks into the fault finds them.

#include <string>
#include <string_view>

class CFieldDefList;

// error: the failure's text as the data layer keeps it (a connection's or record set's
// m_strError); sql: the statement that failed, for the trace; captions: the fields of the
// table the statement wrote, when the caller has them (a field without one keeps its name).
std::string DbErrorMessage(std::string_view error, std::string_view sql, const CFieldDefList* captions = nullptr);

// Appends the time, the statement (or what was being done) and the failure's text to
// trace.log; DbErrorMessage does this itself.
void TraceDbFailure(std::string_view error, std::string_view sql);
