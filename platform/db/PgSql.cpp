#include "platform/db/PgSql.h"

#include "platform/db/Engine.h"
#include "platform/db/SqlTokens.h"
#include "platform/db/SqlWords.h"
#include "platform/db/TableBody.h"
#include "platform/db/TypeCodes.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace db::pg {

namespace {

using namespace db::sql;

// Walks SQL text, telling the visitor of every character outside quotes and comments;
// quoted text and comments are copied through untouched. The visitor returns what to
// write for its character.
template <typename Visit>
std::string Walk(const std::string& sql, Visit visit)
{
    std::string out;
    out.reserve(sql.size() + 16);
    for (size_t i = 0; i < sql.size();) {
        const Token t = NextToken(sql, i);
        if (t.kind == Tok::Literal || t.kind == Tok::Name || t.kind == Tok::Comment)
            out.append(sql, t.begin, t.end - t.begin);
        else
            for (size_t k = t.begin; k < t.end; ++k)
                out += visit(sql[k]);
        i = t.end;
    }
    return out;
}

// A reader of the system's DDL: blanks, words without regard to case, single characters.
struct Cursor
{
    const std::string& s;
    size_t i = 0;

    bool Blanks() // true when at least one was passed
    {
        const size_t from = i;
        while (i < s.size() && IsBlank(s[i]))
            ++i;
        return i > from;
    }
    bool Word(const char* lowerWord)
    {
        const size_t len = std::strlen(lowerWord);
        if (i + len > s.size())
            return false;
        for (size_t k = 0; k < len; ++k)
            if (std::tolower(static_cast<unsigned char>(s[i + k])) != lowerWord[k])
                return false;
        if (i + len < s.size() && IsWordChar(s[i + len]))
            return false;
        i += len;
        return true;
    }
    bool Char(char c)
    {
        if (i >= s.size() || s[i] != c)
            return false;
        ++i;
        return true;
    }
    bool AtEnd() const { return i >= s.size(); }
};

} // namespace

std::string NumberPlaceholders(const std::string& sql, int* count)
{
    int n = 0;
    std::string out = Walk(sql, [&](char c) { return c == '?' ? "$" + std::to_string(++n) : std::string(1, c); });
    if (count)
        *count = n;
    return out;
}

std::string PlainLike(const std::string& sql)
{
    const std::vector<Token> tokens = Tokenize(sql);
    // A pattern operand: a text literal or a parameter ("?", "$n"); the index after it, or 0.
    auto operand = [&](size_t k) -> size_t {
        if (k >= tokens.size())
            return 0;
        if ((tokens[k].kind == Tok::Literal && tokens[k].closed) || IsChar(sql, tokens[k], '?'))
            return k + 1;
        if (IsChar(sql, tokens[k], '$') && k + 1 < tokens.size() && tokens[k + 1].kind == Tok::Word &&
            std::all_of(sql.begin() + static_cast<std::ptrdiff_t>(tokens[k + 1].begin),
                        sql.begin() + static_cast<std::ptrdiff_t>(tokens[k + 1].end),
                        [](char c) { return c >= '0' && c <= '9'; }))
            return k + 2;
        return 0;
    };
    auto concat = [&](size_t k) {
        return k + 1 < tokens.size() && IsChar(sql, tokens[k], '|') && IsChar(sql, tokens[k + 1], '|');
    };
    std::vector<size_t> cuts; // offsets after a pattern that get ESCAPE ''
    for (size_t k = 0; k < tokens.size(); ++k) {
        if (!IsWord(sql, tokens[k], "like"))
            continue;
        // The pattern: operands joined by "||"; anything else is an expression, left as written.
        size_t end = operand(NextSignificant(tokens, k + 1));
        while (end) {
            const size_t next = NextSignificant(tokens, end);
            if (!concat(next))
                break;
            const size_t more = operand(NextSignificant(tokens, next + 2));
            if (!more) {
                end = 0;
                break;
            }
            end = more;
        }
        if (!end)
            continue;
        const size_t next = NextSignificant(tokens, end);
        const bool ends = next == tokens.size() || tokens[next].kind == Tok::Word || IsChar(sql, tokens[next], ')') ||
                          IsChar(sql, tokens[next], ',') || IsChar(sql, tokens[next], ';');
        if (ends && !(next < tokens.size() && IsWord(sql, tokens[next], "escape")))
            cuts.push_back(tokens[end - 1].end);
        k = end - 1;
    }
    std::string out;
    out.reserve(sql.size() + cuts.size() * 10);
    size_t from = 0;
    for (size_t cut : cuts) {
        out.append(sql, from, cut - from);
        out += " ESCAPE ''";
        from = cut;
    }
    out.append(sql, from, std::string::npos);
    return out;
}

std::vector<std::string> SplitScript(const std::string& script)
{
    // Statements are separated by a marker no SQL text holds, then split there.
    const char kCut = '\x01';
    std::string marked = Walk(script, [&](char c) { return c == ';' ? std::string(1, kCut) : std::string(1, c); });
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= marked.size()) {
        size_t end = marked.find(kCut, start);
        if (end == std::string::npos)
            end = marked.size();
        std::string stmt = marked.substr(start, end - start);
        // Comments before a statement are not part of it.
        size_t first = SkipBlanksAndComments(stmt, 0, false);
        stmt = TrimBlanks(stmt.substr(first));
        if (!FirstWord(stmt).empty())
            out.push_back(stmt);
        start = end + 1;
    }
    return out;
}

size_t SkipBlanksAndComments(const std::string& sql, size_t i, bool parens)
{
    const size_t n = sql.size();
    while (i < n) {
        char c = sql[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || (parens && c == '(')) {
            ++i;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            size_t j = sql.find('\n', i);
            i = j == std::string::npos ? n : j + 1;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t j = sql.find("*/", i + 2);
            i = j == std::string::npos ? n : j + 2;
        } else {
            break;
        }
    }
    return i;
}

std::string FirstWord(const std::string& sql)
{
    size_t i = SkipBlanksAndComments(sql, 0, true);
    size_t b = i;
    while (i < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_'))
        ++i;
    return LowerAscii(sql.substr(b, i - b));
}

bool IsReadingQuery(const std::string& sql)
{
    const std::string first = FirstWord(sql);
    if (first == "select" || first == "values")
        return true;
    if (first != "with")
        return false;
    // A WITH writes when one of its parts does; words in quotes and comments write nothing.
    for (size_t i = 0; i < sql.size();) {
        const Token t = NextToken(sql, i);
        if (IsWord(sql, t, "insert") || IsWord(sql, t, "update") || IsWord(sql, t, "delete") || IsWord(sql, t, "merge"))
            return false;
        i = t.end;
    }
    return true;
}

std::string ServerName(const std::string& written)
{
    std::string bare = Unquote(written);
    return bare.size() != written.size() ? bare : LowerAscii(written);
}

std::string Literal(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    return out + "'";
}

std::string ServerType(const std::string& declared, bool noCase)
{
    int code = TypeCodeFromDeclared(declared);
    if (code == 0 || IsTextCode(code))
        return noCase ? "citext" : "text";
    if (IsIntegerCode(code))
        return "bigint";
    if (code == 205)
        return "bytea";
    return "double precision";
}

std::string ServerConstraints(const std::string& constraints, bool* noCase)
{
    // COLLATE NOCASE and CHECK (typeof(...) IN (...)) are left out with the blanks before
    // them; quoted text and comments are never looked into.
    *noCase = false;
    NumberCheckFinder checks(constraints);
    const std::string out = DropClauses(constraints, [&](const Token& t) {
        if (IsWord(constraints, t, "collate")) {
            size_t i = t.end;
            while (i < constraints.size() && IsBlank(constraints[i]))
                ++i;
            if (i > t.end && i < constraints.size()) {
                const Token nocase = NextToken(constraints, i);
                if (IsWord(constraints, nocase, "nocase")) {
                    *noCase = true;
                    return nocase.end;
                }
            }
            return std::string::npos;
        }
        return checks.EndOf(t);
    });
    // From the first word to the last: a "--" comment at the end would take in the comma
    // that follows the item.
    const std::vector<Token> tokens = Tokenize(out);
    const size_t first = NextSignificant(tokens, 0);
    if (first == tokens.size())
        return {};
    size_t last = tokens.size() - 1;
    while (IsSpace(tokens[last]))
        --last;
    return out.substr(tokens[first].begin, tokens[last].end - tokens[first].begin);
}

std::string ColumnComment(const std::string& name, const std::string& declared)
{
    return "brindo:" + name + "\t" + declared;
}

bool ParseColumnComment(const std::string& comment, std::string& name, std::string& declared)
{
    if (comment.compare(0, 7, "brindo:") != 0)
        return false;
    size_t tab = comment.find('\t', 7);
    if (tab == std::string::npos)
        return false;
    name = comment.substr(7, tab - 7);
    declared = comment.substr(tab + 1);
    return !name.empty();
}

std::string KeyNumberingFunction()
{
    // TG_ARGV: the sequence, the key column. A key given explicitly (tables the program
    // numbers as largest + 1) moves the sequence past it under a lock, so the next number
    // the database hands out never collides with it.
    return "CREATE OR REPLACE FUNCTION brindo_number_key() RETURNS trigger LANGUAGE plpgsql AS $f$\n"
           "DECLARE\n"
           "  k bigint := (to_jsonb(NEW) ->> TG_ARGV[1])::bigint;\n"
           "BEGIN\n"
           "  IF k IS NULL THEN\n"
           "    NEW := jsonb_populate_record(NEW, jsonb_build_object(TG_ARGV[1], nextval(TG_ARGV[0]::regclass)));\n"
           "  ELSE\n"
           "    PERFORM pg_advisory_xact_lock(TG_ARGV[0]::regclass::oid::bigint);\n"
           "    IF k > coalesce(pg_sequence_last_value(TG_ARGV[0]::regclass), 0) THEN\n"
           "      PERFORM setval(TG_ARGV[0]::regclass, k);\n"
           "    END IF;\n"
           "  END IF;\n"
           "  RETURN NEW;\n"
           "END\n"
           "$f$";
}

std::vector<std::string> KeyNumbering(const std::string& table, const std::string& column)
{
    std::string seq = table + "_" + column + "_seq";
    return {"CREATE SEQUENCE " + QuoteIdentifier(seq) + " OWNED BY " + QuoteIdentifier(table) + "." +
                QuoteIdentifier(column),
            "CREATE TRIGGER " + QuoteIdentifier(table + "_number_key") + " BEFORE INSERT ON " + QuoteIdentifier(table) +
                " FOR EACH ROW EXECUTE FUNCTION brindo_number_key(" + Literal(QuoteIdentifier(seq)) + ", " +
                Literal(column) + ")"};
}

namespace {

// Whether the text has the words one after the other (blanks and comments between),
// outside quotes.
bool HasWords(const std::string& text, const char* first, const char* second)
{
    const std::vector<Token> tokens = Tokenize(text);
    for (size_t k = 0; k < tokens.size(); ++k) {
        const size_t next = NextSignificant(tokens, k + 1);
        if (IsWord(text, tokens[k], first) && next > k + 1 && next < tokens.size() && IsWord(text, tokens[next], second))
            return true;
    }
    return false;
}

} // namespace

std::string IndexNullsFirst(const std::string& sql)
{
    const std::vector<Token> t = Tokenize(sql);
    size_t k = NextSignificant(t, 0);
    auto word = [&](const char* w) {
        if (k < t.size() && IsWord(sql, t[k], w)) {
            k = NextSignificant(t, k + 1);
            return true;
        }
        return false;
    };
    if (!word("create"))
        return sql;
    word("unique");
    if (!word("index"))
        return sql;
    // The name and the table, up to the column list.
    while (k < t.size() && !IsChar(sql, t[k], '('))
        k = NextSignificant(t, k + 1);
    if (k == t.size())
        return sql;
    std::string out;
    size_t copied = 0; // of sql, into out
    for (;;) {
        k = NextSignificant(t, k + 1);
        if (k == t.size() || !(t[k].kind == Tok::Word || t[k].kind == Tok::Name))
            return sql; // an expression: not an index of the system's schema
        const Token column = t[k];
        k = NextSignificant(t, k + 1);
        if (k == t.size() || !(IsChar(sql, t[k], ',') || IsChar(sql, t[k], ')')))
            return sql; // a direction or collation of its own: left as written
        out.append(sql, copied, column.end - copied);
        copied = column.end;
        if (!(column.kind == Tok::Word && IsWord(sql, column, "keyid")))
            out += " NULLS FIRST";
        if (IsChar(sql, t[k], ')'))
            return out + sql.substr(copied);
    }
}

bool IsCreateTable(const std::string& sql)
{
    return StartsCreateTable(sql);
}

bool TranslateCreateTable(const std::string& sql, std::vector<std::string>& out, std::string& error)
{
    CreateTable create;
    if (!ReadCreateTable(sql, create)) {
        error = "无法识别的 CREATE TABLE 语句。";
        return false;
    }
    auto text = [&](const Span& span) { return sql.substr(span.begin, span.end - span.begin); };
    const std::string written = text(create.name);
    const std::string table = ServerName(written);
    if (table.empty()) {
        error = "无法识别的 CREATE TABLE 语句。";
        return false;
    }
    std::string body;
    std::vector<std::string> comments;
    std::string keyColumn;
    comments.push_back("COMMENT ON TABLE " + QuoteIdentifier(table) + " IS " + Literal("brindo:" + Unquote(written)));
    for (const Span& item : create.items) {
        if (IsTableConstraint(sql, item)) {
            // A table constraint that was only a number check leaves nothing (comments
            // around it aside).
            bool ignored = false;
            const std::string constraint = ServerConstraints(text(item), &ignored);
            if (!constraint.empty())
                body += (body.empty() ? "" : ",\n  ") + constraint;
            continue;
        }
        if (!body.empty())
            body += ",\n  ";
        ColumnDefinition definition;
        if (!ReadColumnDefinition(sql, item, definition)) {
            error = "无法识别的 CREATE TABLE 语句。";
            return false;
        }
        const std::string name = text(definition.name), type = text(definition.type),
                          rest = text(definition.constraints);
        bool noCase = false;
        std::string constraints = ServerConstraints(rest, &noCase);
        const std::string column = ServerName(name);
        if (column.empty()) {
            // The embedded engine takes '' for a column's name; the server has no empty name.
            error = "无法识别的 CREATE TABLE 语句。";
            return false;
        }
        body += QuoteIdentifier(column) + " " + ServerType(type, noCase);
        if (!constraints.empty())
            body += " " + constraints;
        // An INTEGER PRIMARY KEY numbers the rows, as the embedded engine's row key does.
        if (IsIntegerCode(TypeCodeFromDeclared(type)) && HasWords(constraints, "primary", "key"))
            keyColumn = column;
        comments.push_back("COMMENT ON COLUMN " + QuoteIdentifier(table) + "." + QuoteIdentifier(column) + " IS " +
                           Literal(ColumnComment(Unquote(name), type)));
    }
    out.clear();
    out.push_back("CREATE TABLE " + std::string(create.ifNotExists ? "IF NOT EXISTS " : "") + QuoteIdentifier(table) + " (\n  " +
                  body + "\n)");
    out.insert(out.end(), comments.begin(), comments.end());
    if (!keyColumn.empty()) {
        std::vector<std::string> numbering = KeyNumbering(table, keyColumn);
        out.insert(out.end(), numbering.begin(), numbering.end());
    }
    return true;
}

bool TranslateTableInfo(const std::string& sql, std::string& query)
{
    // "PRAGMA table_info(T)", a ";" and blanks after it allowed.
    Cursor c{sql};
    c.Blanks();
    if (!c.Word("pragma") || !c.Blanks() || !c.Word("table_info"))
        return false;
    c.Blanks();
    if (!c.Char('('))
        return false;
    const size_t close = sql.find(')', c.i);
    if (close == std::string::npos)
        return false;
    std::string table = TrimBlanks(std::string_view(sql).substr(c.i, close - c.i));
    c.i = close + 1;
    c.Blanks();
    c.Char(';');
    c.Blanks();
    if (table.empty() || !c.AtEnd())
        return false;
    if (table.size() >= 2 && table.front() == '\'' && table.back() == '\'')
        table = table.substr(1, table.size() - 2);
    // The names and declared types the DDL wrote (kept in the columns' comments), the
    // defaults without the server's casts.
    query = "SELECT (row_number() OVER (ORDER BY a.attnum) - 1)::bigint AS cid,\n"
            "  CASE WHEN col_description(c.oid, a.attnum) LIKE 'brindo:%' THEN split_part(substr(col_description(c.oid, a.attnum), 8), E'\\t', 1)\n"
            "       ELSE a.attname::text END AS name,\n"
            "  CASE WHEN col_description(c.oid, a.attnum) LIKE 'brindo:%' THEN split_part(col_description(c.oid, a.attnum), E'\\t', 2)\n"
            "       ELSE format_type(a.atttypid, a.atttypmod) END AS type,\n"
            "  a.attnotnull::int AS notnull,\n"
            "  regexp_replace(pg_get_expr(d.adbin, d.adrelid), '::[a-z ]+$', '') AS dflt_value,\n"
            "  (SELECT count(*) FROM pg_index i WHERE i.indrelid = c.oid AND i.indisprimary AND a.attnum = ANY(i.indkey))::int AS pk\n"
            "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid\n"
            "  LEFT JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum\n"
            "WHERE c.oid = to_regclass(" + Literal(QuoteIdentifier(ServerName(table))) + ") AND a.attnum > 0 AND NOT a.attisdropped\n"
            "ORDER BY a.attnum";
    return true;
}

} // namespace db::pg
