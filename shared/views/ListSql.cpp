#include "shared/views/ListSql.h"

#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"
#include "shared/db/SqlText.h"

#include <algorithm>

namespace listsql {

int ParseRowKey(const char* cellText)
{
    if (!cellText)
        return 0;
    long long value = 0;
    if (!text::ParseLong(cellText, value) || value < 1 || value > 0x7FFFFFFF)
        return 0;
    return int(value);
}

std::string ClassPathCondition(std::string_view path)
{
    if (path.empty())
        return {};
    std::string pattern;
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        // The trail byte of a double-byte character may be "\" or "_": copy it whole.
        if (text::IsLeadByte(c) && i + 1 < path.size()) {
            pattern += path.substr(i, 2);
            ++i;
            continue;
        }
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += char(c);
    }
    pattern += '%';
    return "classpath like " + QuoteSqlText(pattern) + " escape '\\' ";
}

namespace {

// Where `word` first stands in the statement from `start` on outside quoted text, or npos:
// a criterion typed as "Mail order" is text of the statement, not its order clause.
size_t FindOutsideQuotes(std::string_view sql, std::string_view word, size_t start)
{
    // A GBK trail byte is never a quote or a blank, so bytes are read one by one.
    bool quoted = false;
    for (size_t i = 0; i < sql.size(); ++i) {
        if (sql[i] == '\'')
            quoted = !quoted; // a doubled quote inside the text turns it off and on again
        else if (!quoted && i >= start && sql.substr(i, word.size()) == word)
            return i;
    }
    return std::string_view::npos;
}

} // namespace

std::string FromClause(std::string_view listSql)
{
    size_t from = FindOutsideQuotes(listSql, " from ", 0);
    if (from == std::string_view::npos)
        return {};
    size_t order = FindOutsideQuotes(listSql, " order ", from);
    return std::string(listSql.substr(from, order == std::string_view::npos ? order : order - from));
}

std::string TotalStatement(std::string_view listSql, std::string_view sumExpr)
{
    std::string from = FromClause(listSql);
    if (from.empty())
        return {};
    return "select sum(" + std::string(sumExpr) + ") as asSumup" + from;
}

bool ConditionSetsFlag(std::string_view condition, std::string_view flag)
{
    // Blanks dropped and letters folded, so "IsProvider = 1" and "isprovider=1" read alike.
    auto fold = [](std::string_view in) {
        std::string out = text::LowerAscii(in);
        auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        out.erase(std::remove_if(out.begin(), out.end(), blank), out.end());
        return out;
    };
    const std::string text = fold(condition);
    const std::string wanted = fold(flag) + "=1";
    auto isNamePart = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    };
    for (size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1)) {
        size_t end = at + wanted.size();
        bool wholeName = at == 0 || !isNamePart(text[at - 1]);
        bool wholeNumber = end == text.size() || !(text[end] >= '0' && text[end] <= '9');
        if (wholeName && wholeNumber)
            return true;
    }
    return false;
}

} // namespace listsql
