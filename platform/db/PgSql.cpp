#include "platform/db/PgSql.h"

#include "platform/db/Engine.h"
#include "platform/db/SqlWords.h"
#include "platform/db/TypeCodes.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <regex>

namespace db::pg {

namespace {

// Walks SQL text, telling the visitor of every character outside quotes and comments;
// quoted text and comments are copied through untouched. The visitor returns what to
// write for its character.
template <typename Visit>
std::string Walk(const std::string& sql, Visit visit)
{
    std::string out;
    out.reserve(sql.size() + 16);
    size_t i = 0;
    const size_t n = sql.size();
    while (i < n) {
        char c = sql[i];
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            char close = c == '[' ? ']' : c;
            size_t j = i + 1;
            while (j < n) {
                if (sql[j] == close) {
                    if (close != ']' && j + 1 < n && sql[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            size_t end = j < n ? j + 1 : n;
            out.append(sql, i, end - i);
            i = end;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            size_t j = sql.find('\n', i);
            size_t end = j == std::string::npos ? n : j;
            out.append(sql, i, end - i);
            i = end;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t j = sql.find("*/", i + 2);
            size_t end = j == std::string::npos ? n : j + 2;
            out.append(sql, i, end - i);
            i = end;
        } else {
            out += visit(c);
            ++i;
        }
    }
    return out;
}

// Splits the body of a CREATE TABLE into its top-level items (offsets into sql).
bool SplitItems(const std::string& sql, size_t open, std::vector<std::string>& items, size_t& close)
{
    int depth = 0;
    std::string cur;
    char quote = 0;
    for (size_t i = open + 1; i < sql.size(); ++i) {
        char c = sql[i];
        if (quote) {
            cur += c;
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '\'' || c == '"' || c == '`') {
            quote = c;
        } else if (c == '[') {
            quote = ']';
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth == 0) {
                items.push_back(cur);
                close = i;
                return true;
            }
            --depth;
        } else if (c == ',' && depth == 0) {
            items.push_back(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    return false;
}

// Splits "Name TYPE(…) constraints" into its name, declared type and constraints.
void SplitColumn(const std::string& item, std::string& name, std::string& type, std::string& rest)
{
    std::string t = TrimBlanks(item);
    size_t nameEnd;
    char f = t.empty() ? 0 : t[0];
    char close = f == '[' ? ']' : (f == '"' || f == '`') ? f : 0;
    if (close) {
        nameEnd = t.find(close, 1);
        nameEnd = nameEnd == std::string::npos ? t.size() : nameEnd + 1;
    } else {
        nameEnd = t.find_first_of(" \t\r\n");
        if (nameEnd == std::string::npos)
            nameEnd = t.size();
    }
    name = t.substr(0, nameEnd);
    static const std::regex constraint(
        R"(\b(constraint|primary|not|null|unique|check|default|collate|references|generated)\b)", std::regex::icase);
    std::string after = t.substr(nameEnd);
    std::smatch m;
    // A constraint word outside parentheses ends the type ("DECIMAL(10,2) NOT NULL").
    size_t typeEnd = after.size();
    int depth = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i] == '(')
            ++depth;
        else if (after[i] == ')')
            --depth;
        else if (depth == 0 && std::isalpha(static_cast<unsigned char>(after[i])) &&
                 (i == 0 || !std::isalnum(static_cast<unsigned char>(after[i - 1])))) {
            std::string tail = after.substr(i);
            if (std::regex_search(tail, m, constraint) && m.position(0) == 0) {
                typeEnd = i;
                break;
            }
        }
    }
    type = TrimBlanks(after.substr(0, typeEnd));
    rest = TrimBlanks(after.substr(typeEnd));
}

bool IsTableConstraint(const std::string& item)
{
    std::string w = LowerAscii(FirstWord(item));
    return w == "primary" || w == "unique" || w == "check" || w == "foreign" || w == "constraint";
}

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
    std::string out;
    out.reserve(sql.size() + 16);
    const size_t n = sql.size();
    auto wordAt = [&](size_t i, const char* word) {
        size_t len = std::strlen(word);
        if (i + len > n || (i > 0 && (std::isalnum(static_cast<unsigned char>(sql[i - 1])) || sql[i - 1] == '_')))
            return false;
        for (size_t k = 0; k < len; ++k)
            if (std::tolower(static_cast<unsigned char>(sql[i + k])) != word[k])
                return false;
        return i + len == n || !(std::isalnum(static_cast<unsigned char>(sql[i + len])) || sql[i + len] == '_');
    };
    size_t i = 0;
    while (i < n) {
        char c = sql[i];
        if (c == '\'' || c == '"') {
            size_t j = i + 1;
            while (j < n && !(sql[j] == c && (j + 1 >= n || sql[j + 1] != c)))
                j += sql[j] == c ? 2 : 1;
            size_t end = std::min(n, j + 1);
            out.append(sql, i, end - i);
            i = end;
            continue;
        }
        if (!wordAt(i, "like")) {
            out += c;
            ++i;
            continue;
        }
        // LIKE, then its pattern: a text literal or a parameter.
        out.append(sql, i, 4);
        i += 4;
        size_t p = sql.find_first_not_of(" \t\r\n", i);
        if (p == std::string::npos)
            continue;
        size_t end = p;
        if (sql[p] == '\'') {
            end = p + 1;
            while (end < n && !(sql[end] == '\'' && (end + 1 >= n || sql[end + 1] != '\'')))
                end += sql[end] == '\'' ? 2 : 1;
            end = std::min(n, end + 1);
        } else if (sql[p] == '?' || sql[p] == '$') {
            end = p + 1;
            while (end < n && std::isdigit(static_cast<unsigned char>(sql[end])))
                ++end;
        } else {
            continue; // an expression: left as written
        }
        out.append(sql, i, end - i);
        i = end;
        size_t next = sql.find_first_not_of(" \t\r\n", i);
        if (next == std::string::npos || !wordAt(next, "escape"))
            out += " ESCAPE ''";
    }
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
    static const std::regex collate(R"(\s*\bCOLLATE\s+NOCASE\b)", std::regex::icase);
    static const std::regex numberCheck(R"(\s*\bCHECK\s*\(\s*typeof\s*\([^)]*\)\s*IN\s*\([^)]*\)\s*\))",
                                        std::regex::icase);
    *noCase = std::regex_search(constraints, collate);
    return TrimBlanks(std::regex_replace(std::regex_replace(constraints, collate, ""), numberCheck, ""));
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

bool IsCreateTable(const std::string& sql)
{
    static const std::regex head(R"(^\s*create\s+table\s)", std::regex::icase);
    return std::regex_search(sql, head);
}

bool TranslateCreateTable(const std::string& sql, std::vector<std::string>& out, std::string& error)
{
    static const std::regex head(R"(^\s*create\s+table\s+(if\s+not\s+exists\s+)?([^\s(]+)\s*\()",
                                 std::regex::icase);
    std::smatch m;
    if (!std::regex_search(sql, m, head)) {
        error = "无法识别的 CREATE TABLE 语句。";
        return false;
    }
    const std::string written = m[2].str();
    const std::string table = ServerName(written);
    std::vector<std::string> items;
    size_t close = 0;
    if (!SplitItems(sql, static_cast<size_t>(m.position(0) + m.length(0) - 1), items, close)) {
        error = "无法识别的 CREATE TABLE 语句。";
        return false;
    }
    std::string body;
    std::vector<std::string> comments;
    std::string keyColumn;
    comments.push_back("COMMENT ON TABLE " + QuoteIdentifier(table) + " IS " + Literal("brindo:" + Unquote(written)));
    for (const std::string& item : items) {
        if (!body.empty())
            body += ",\n  ";
        if (IsTableConstraint(item)) {
            bool ignored = false;
            body += ServerConstraints(TrimBlanks(item), &ignored);
            continue;
        }
        std::string name, type, rest;
        SplitColumn(item, name, type, rest);
        bool noCase = false;
        std::string constraints = ServerConstraints(rest, &noCase);
        const std::string column = ServerName(name);
        body += QuoteIdentifier(column) + " " + ServerType(type, noCase);
        if (!constraints.empty())
            body += " " + constraints;
        // An INTEGER PRIMARY KEY numbers the rows, as the embedded engine's row key does.
        if (IsIntegerCode(TypeCodeFromDeclared(type)) && std::regex_search(constraints, std::regex(R"(\bprimary\s+key\b)", std::regex::icase)))
            keyColumn = column;
        comments.push_back("COMMENT ON COLUMN " + QuoteIdentifier(table) + "." + QuoteIdentifier(column) + " IS " +
                           Literal(ColumnComment(Unquote(name), type)));
    }
    out.clear();
    out.push_back("CREATE TABLE " + std::string(m[1].matched ? "IF NOT EXISTS " : "") + QuoteIdentifier(table) + " (\n  " +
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
    static const std::regex pragma(R"(^\s*pragma\s+table_info\s*\(\s*([^)]+?)\s*\)\s*;?\s*$)", std::regex::icase);
    std::smatch m;
    if (!std::regex_match(sql, m, pragma))
        return false;
    std::string table = m[1].str();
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
