/*
 * Logs a failed statement in full, then builds the sentence the user sees from the engine's text.
 * A lost server is answered first, with a fixed text; otherwise the parsed failure gives a reason
 * and perhaps a column, which is shown by its caption if one is known.
 */
#include "shared/db/DbErrorMessage.h"

#include "platform/db/ErrorText.h"
#include "shared/db/FieldDefList.h"
#include "shared/db/TimeText.h"
#include "shared/settings/TraceLog.h"

namespace {

constexpr const char kUnreachable[] = "无法连接数据库服务器，请检查网络，并确认数据库服务器已经启动。";
constexpr const char kUnexplained[] = "数据库未能完成这项操作（详细情况已记入 trace.log）。";

} // namespace

void TraceDbFailure(std::string_view error, std::string_view sql)
{
    std::string trace = timetext::Now() + " ";
    trace.append(sql.empty() ? std::string_view("(no statement)") : sql);
    trace += "\r\n";
    trace.append(error);
    trace += "\r\n";
    theTraceLog.Write(trace.c_str());
}

std::string DbErrorMessage(std::string_view error, std::string_view sql, const CFieldDefList* captions)
{
    TraceDbFailure(error, sql);

    if (db::IsServerUnreachable(error))
        return kUnreachable;
    db::EngineFailure failure = db::ReadEngineFailure(error);
    std::string reason = failure.reason.empty() ? std::string(kUnexplained) : failure.reason;
    if (failure.column.empty())
        return reason;
    const char* caption = captions ? captions->CaptionOf(failure.column) : nullptr;
    const std::string field = caption ? caption : failure.column;
    // columnAt is a byte offset into the reason: a 4-byte column name at 6 has bytes 6 to 9
    // replaced by the caption. Without an offset the field is put in front.
    if (failure.columnAt != std::string::npos)
        return reason.replace(failure.columnAt, failure.column.size(), field);
    return "字段 " + field + "：" + reason;
}
