#include "platform/db/ColumnChange.h"

#include "platform/db/SqlTokens.h"

#include <vector>

namespace db {

namespace {

using namespace db::sql;

bool StartsWithAlter(const std::string& sql)
{
    for (size_t i = 0; i < sql.size();) {
        const Token t = NextToken(sql, i);
        if (!IsSpace(t))
            return IsWord(sql, t, "alter");
        i = t.end;
    }
    return false;
}

class Reader
{
public:
    explicit Reader(const std::string& sql) : m_s(sql), m_t(Tokenize(sql)) {}

    bool Read(ColumnChange& change)
    {
        size_t k = NextSignificant(m_t, 0);
        if (!Word(k, "alter") || !Word(k = Next(k), "table"))
            return false;
        size_t after = 0;
        if (!Name(Next(k), change.table, after))
            return false;
        k = NextSignificant(m_t, after);
        if (Word(k, "alter")) {
            change.kind = ColumnChange::Kind::Alter;
            return Word(k = Next(k), "column") && Column(Next(k), change);
        }
        if (!Word(k, "add"))
            return false;
        change.kind = ColumnChange::Kind::Add;
        k = Next(k);
        // A table constraint is not a column ("ADD CONSTRAINT ...", "ADD PRIMARY KEY ...").
        for (const char* w : {"constraint", "primary", "unique", "check", "foreign"})
            if (Word(k, w))
                return false;
        // "COLUMN" is the keyword unless what follows leaves no column and type after it.
        return (Word(k, "column") && Column(Next(k), change)) || Column(k, change);
    }

private:
    size_t Next(size_t k) const { return NextSignificant(m_t, k + 1); }
    bool Word(size_t k, const char* lowerWord) const { return k < m_t.size() && IsWord(m_s, m_t[k], lowerWord); }
    bool Semicolon(size_t k) const { return IsChar(m_s, m_t[k], ';'); }

    // A name runs to the next blank, comment or ";" (a quoted name is one token whatever it
    // holds); blanks must follow it. *after: the token after the name.
    bool Name(size_t k, std::string& name, size_t& after) const
    {
        size_t j = k;
        while (j < m_t.size() && !IsSpace(m_t[j]) && !Semicolon(j))
            ++j;
        if (j == k || j == m_t.size() || !IsSpace(m_t[j]))
            return false;
        name = m_s.substr(m_t[k].begin, m_t[j - 1].end - m_t[k].begin);
        after = j;
        return true;
    }

    // "c type [constraints]" to the end of the text, ";" and blanks after it allowed.
    bool Column(size_t k, ColumnChange& change) const
    {
        size_t after = 0;
        if (!Name(k, change.column, after))
            return false;
        const size_t typeFrom = NextSignificant(m_t, after);
        size_t end = 0;                          // the end of the last token before the final ";"s
        size_t typeEnd = std::string::npos;      // Add: where the constraints begin
        bool semicolon = false;
        int depth = 0;
        for (size_t j = typeFrom; j < m_t.size(); ++j) {
            const Token& t = m_t[j];
            if (IsSpace(t))
                continue;
            if (Semicolon(j)) {
                semicolon = true;
                continue;
            }
            if (semicolon)
                return false; // a second statement
            if (IsChar(m_s, t, '('))
                ++depth;
            else if (IsChar(m_s, t, ')'))
                --depth;
            else if (change.kind == ColumnChange::Kind::Add && typeEnd == std::string::npos && depth == 0 &&
                     IsConstraintWord(m_s, t))
                typeEnd = end;
            end = t.end;
        }
        if (typeFrom == m_t.size())
            return false;
        const size_t from = m_t[typeFrom].begin;
        if (typeEnd == std::string::npos)
            typeEnd = end;
        if (typeEnd <= from)
            return false; // no type
        change.type = m_s.substr(from, typeEnd - from);
        change.constraints = m_s.substr(typeEnd, end - typeEnd);
        return true;
    }

    const std::string& m_s;
    const std::vector<Token> m_t;
};

} // namespace

bool ReadColumnChange(const std::string& sql, ColumnChange& change)
{
    // Every statement passes here: most leave at their first word.
    return StartsWithAlter(sql) && Reader(sql).Read(change);
}

} // namespace db
