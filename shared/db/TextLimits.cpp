/*
 * Compares texts with the lengths a table's columns declare, read from the columns of a query that
 * returns no rows. CheckTextLengths returns the message for the first text that is too long, in
 * field name order, and TextLimit gives one column's length. Without a connection, or when the
 * query fails, neither reports a limit.
 */
#include "shared/db/TextLimits.h"

#include "platform/db/Recordset.h"
#include "platform/db/TypeCodes.h"
#include "platform/text/Gbk.h"
#include "shared/db/DbConnection.h"
#include "shared/db/FieldDefList.h"

#include <algorithm>

std::string CheckTextLengths(CDbConnection* pDb, std::string_view table,
                             const std::map<std::string, std::string>& texts,
                             const CFieldDefList* captions)
{
    if (texts.empty() || !pDb || !pDb->m_pConnection)
        return std::string();
    db::Recordset rs(pDb->m_pConnection);
    if (!rs.Open("select * from " + std::string(table) + " where 1=0"))
        return std::string(); // the statement itself will say what is wrong with the table
    for (const auto& [field, value] : texts) {
        const int length = rs.FieldTextLength(rs.FindField(field));
        // size() counts bytes, and a character takes at least one, so a text within the length in
        // bytes also fits in characters. A longer one, such as 6 two-byte characters against a
        // length of 10, is left to TextTooLong, whose empty answer lets the loop go on.
        if (length <= 0 || value.size() <= static_cast<size_t>(length))
            continue;
        std::string utf8 = text::ToUtf8Lenient(value);
        const char* caption = captions ? captions->CaptionOf(field) : nullptr;
        std::string tooLong = db::TextTooLong(caption ? caption : field, length, utf8);
        if (!tooLong.empty())
            return tooLong;
    }
    return std::string();
}

int TextLimit(CDbConnection* pDb, std::string_view table, std::string_view field)
{
    if (!pDb || !pDb->m_pConnection)
        return 0;
    db::Recordset rs(pDb->m_pConnection);
    if (!rs.Open("select * from " + std::string(table) + " where 1=0"))
        return 0;
    // Negative lengths are raised to 0, the same answer as for a failed query.
    return std::max(rs.FieldTextLength(rs.FindField(field)), 0);
}
