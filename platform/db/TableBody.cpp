#include "platform/db/TableBody.h"

#include "platform/db/SqlTokens.h"

namespace db::sql {

namespace {

// The next token from i that is neither blank nor a comment, up to end; its begin is end
// when there is none.
Token Significant(const std::string& sql, size_t i, size_t end)
{
    while (i < end) {
        const Token t = NextToken(sql, i);
        if (!IsSpace(t))
            return t;
        i = t.end;
    }
    return {Tok::Blank, end, end};
}

bool Word(const std::string& sql, size_t& i, const char* lowerWord)
{
    const Token t = Significant(sql, i, sql.size());
    if (t.begin == sql.size() || !IsWord(sql, t, lowerWord))
        return false;
    i = t.end;
    return true;
}

// Whether a word in a column definition begins its constraints. GENERATED is also a name
// the engine takes in a type ("a GENERATED b"): only GENERATED ALWAYS AS or GENERATED AS
// begin a constraint.
bool StartsConstraint(const std::string& sql, const Token& t, size_t end)
{
    if (!IsConstraintWord(sql, t))
        return false;
    if (!IsWord(sql, t, "generated"))
        return true;
    const Token next = Significant(sql, t.end, end);
    return next.begin < end && (IsWord(sql, next, "always") || IsWord(sql, next, "as"));
}

} // namespace

bool StartsCreateTable(const std::string& sql)
{
    size_t i = 0;
    return Word(sql, i, "create") && Word(sql, i, "table");
}

bool ReadCreateTable(const std::string& sql, CreateTable& table)
{
    const size_t n = sql.size();
    size_t i = 0;
    if (!Word(sql, i, "create") || !Word(sql, i, "table"))
        return false;
    const size_t afterTable = i;
    table.ifNotExists = Word(sql, i, "if") && Word(sql, i, "not") && Word(sql, i, "exists");
    if (!table.ifNotExists)
        i = afterTable;
    // The name runs to a blank, a comment or "(" ("main.[客户 资料]" is one name).
    size_t at = Significant(sql, i, n).begin;
    table.name = {at, at};
    while (at < n) {
        const Token t = NextToken(sql, at);
        if (IsSpace(t) || IsChar(sql, t, '('))
            break;
        at = table.name.end = t.end;
    }
    if (table.name.end == table.name.begin)
        return false;
    Token t = Significant(sql, table.name.end, n);
    if (t.begin == n || !IsChar(sql, t, '('))
        return false;
    table.open = t.begin;
    table.items.clear();
    int depth = 0;
    size_t start = t.end;
    for (i = t.end; i < n;) {
        t = NextToken(sql, i);
        i = t.end;
        if (IsChar(sql, t, '(')) {
            ++depth;
        } else if (IsChar(sql, t, ')')) {
            if (depth-- > 0)
                continue;
            table.items.push_back({start, t.begin});
            table.close = t.begin;
            return true;
        } else if (depth == 0 && IsChar(sql, t, ',')) {
            table.items.push_back({start, t.begin});
            start = t.end;
        }
    }
    return false;
}

bool IsTableConstraint(const std::string& sql, const Span& item)
{
    const Token t = Significant(sql, item.begin, item.end);
    if (t.begin == item.end)
        return false;
    for (const char* w : {"primary", "unique", "check", "foreign", "constraint"})
        if (IsWord(sql, t, w))
            return true;
    return false;
}

bool ReadColumnDefinition(const std::string& sql, const Span& item, ColumnDefinition& column)
{
    const Token name = Significant(sql, item.begin, item.end);
    if (name.begin == item.end || !(name.kind == Tok::Word || name.kind == Tok::Name || name.kind == Tok::Literal))
        return false;
    column.name = {name.begin, name.end};
    // The type runs to the first constraint word outside parentheses ("DECIMAL(10,2) NOT NULL").
    column.type = {name.end, name.end};
    column.constraints = {};
    bool typeStarted = false, inConstraints = false;
    int depth = 0;
    for (size_t i = name.end; i < item.end;) {
        const Token t = NextToken(sql, i);
        i = t.end;
        if (IsSpace(t))
            continue;
        if (IsChar(sql, t, '('))
            ++depth;
        else if (IsChar(sql, t, ')'))
            --depth;
        else if (!inConstraints && depth == 0 && StartsConstraint(sql, t, item.end)) {
            inConstraints = true;
            column.constraints.begin = t.begin;
        }
        if (inConstraints) {
            column.constraints.end = t.end;
        } else {
            if (!typeStarted)
                column.type.begin = t.begin;
            typeStarted = true;
            column.type.end = t.end;
        }
    }
    if (!inConstraints)
        column.constraints = {column.type.end, column.type.end};
    return true;
}

} // namespace db::sql
