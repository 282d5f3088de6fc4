// The server's statement translation and the scanners that share its tokenizer: any text is
// read in bounded time and stack; quoted text, quoted names and comments come back
// unchanged; ESCAPE '' is added only right after a LIKE pattern, never inside quotes or
// before a "||"; a WITH writes only by its words outside them. A CREATE TABLE the embedded
// engine takes is translated keeping every column under its name (the engine itself is the
// reference) and no literal but the input's own, whole.
#include "platform/db/ColumnChange.h"
#include "platform/db/Engine.h"
#include "platform/db/PgSql.h"
#include "platform/db/SqlTokens.h"
#include "platform/db/SqlWords.h"
#include "tests/fuzz/FuzzTarget.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kEscape[] = " ESCAPE ''";
constexpr size_t kEscapeLen = sizeof kEscape - 1;

// A reference reading of SQL text, character by character: what lies in quotes or comments
// (each such piece in order) and, for every offset, whether it is outside them.
struct Reading
{
    std::vector<std::string> pieces;
    std::vector<bool> code; // code[i]: the character at i is outside quotes and comments
};

Reading Read(const std::string& s)
{
    Reading r;
    r.code.assign(s.size(), true);
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        const char n = i + 1 < s.size() ? s[i + 1] : '\0';
        size_t end = i;
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            end = i + 1;
            for (;; ++end) {
                if (end >= s.size())
                    break;
                if (s[end] == close) {
                    if (close != ']' && end + 1 < s.size() && s[end + 1] == close) {
                        ++end;
                        continue;
                    }
                    ++end;
                    break;
                }
            }
        } else if (c == '-' && n == '-') {
            end = i;
            while (end < s.size() && s[end] != '\n')
                ++end;
        } else if (c == '/' && n == '*') {
            end = i + 2;
            while (end < s.size() && !(s[end] == '*' && end + 1 < s.size() && s[end + 1] == '/'))
                ++end;
            end = end < s.size() ? end + 2 : end;
        } else {
            ++i;
            continue;
        }
        r.pieces.push_back(s.substr(i, end - i));
        for (size_t k = i; k < end; ++k)
            r.code[k] = false;
        i = end;
    }
    return r;
}

// The text without the ESCAPE clauses written where code is.
std::string WithoutEscapes(const std::string& s, const Reading& r)
{
    std::string out;
    for (size_t i = 0; i < s.size();) {
        if (r.code[i] && s.compare(i, kEscapeLen, kEscape) == 0) {
            i += kEscapeLen;
            continue;
        }
        out += s[i++];
    }
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The column names the embedded engine gives the table one CREATE TABLE makes, in order;
// false when it refuses the statement (*error its reason) or makes the table elsewhere
// than in main.
bool EngineColumns(const std::string& create, std::vector<std::string>& names, std::string* error = nullptr)
{
    names.clear();
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(":memory:", &db) == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    ok = ok && sqlite3_prepare_v2(db, create.c_str(), static_cast<int>(create.size()), &st, nullptr) == SQLITE_OK &&
         st && sqlite3_stmt_readonly(st) == 0 && sqlite3_step(st) == SQLITE_DONE;
    if (!ok && error && db)
        *error = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    st = nullptr;
    ok = ok && sqlite3_prepare_v2(db,
                                  "SELECT x.name FROM sqlite_schema s, pragma_table_xinfo(s.name) x "
                                  "WHERE s.type = 'table' ORDER BY x.cid",
                                  -1, &st, nullptr) == SQLITE_OK;
    while (ok && sqlite3_step(st) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok && !names.empty();
}

// The quoted literals of a text, in order, by the reference reading.
std::vector<std::string> Literals(const Reading& r)
{
    std::vector<std::string> out;
    for (const std::string& piece : r.pieces)
        if (piece[0] == '\'')
            out.push_back(piece);
    return out;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A translated CREATE TABLE (and the comments after it) against the engine's reading of
// the input: the same columns, each under its own name; every literal of the server's
// statement one of the input's, in the input's order.
void CheckCreateTable(const std::string& in, const Reading& before, const std::vector<std::string>& out)
{
    namespace pg = db::pg;
    std::vector<std::string> columns, translated;
    if (in.find('\0') != std::string::npos || !EngineColumns(in, columns))
        return;
    // AUTOINCREMENT, which the server spells otherwise, wants the embedded engine's own
    // INTEGER, not the server's bigint.
    std::string refused;
    if (!out.empty() && !EngineColumns(out[0], translated, &refused) && refused.find("AUTOINCREMENT") != std::string::npos)
        return;
    fuzz::Require(!translated.empty(), "the engine takes the translated table");
    std::vector<std::string> commented;
    const std::string prefix = "COMMENT ON COLUMN ";
    for (const std::string& statement : out) {
        if (statement.compare(0, prefix.size(), prefix) != 0)
            continue;
        const size_t is = statement.rfind(" IS '");
        std::string name, declared;
        fuzz::Require(is != std::string::npos &&
                          pg::ParseColumnComment(db::Unquote(statement.substr(is + 4)), name, declared),
                      "a column's comment reads back");
        commented.push_back(name);
    }
    fuzz::Require(commented == columns, "every column keeps its name as written");
    fuzz::Require(translated.size() == columns.size(), "the server's table has every column");
    for (size_t i = 0; i < columns.size(); ++i)
        fuzz::Require(Lower(translated[i]) == Lower(columns[i]), "the server's column has the column's name");
    const std::vector<std::string> had = Literals(before), kept = Literals(Read(out[0]));
    size_t at = 0;
    for (const std::string& literal : kept) {
        while (at < had.size() && had[at] != literal)
            ++at;
        fuzz::Require(at < had.size(), "the server's table holds only the input's literals, whole and in order");
        ++at;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    sqlite3_initialize(); // once, before the inputs
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in(fuzz::Bytes(data, size));
    namespace pg = db::pg;

    int count = 0;
    const std::string numbered = pg::NumberPlaceholders(in, &count);
    const Reading before = Read(in);
    const Reading afterNumbers = Read(numbered);
    fuzz::Require(afterNumbers.pieces == before.pieces, "numbering leaves quotes and comments as they are");

    const std::string plain = pg::PlainLike(numbered);
    const Reading afterLike = Read(plain);
    fuzz::Require(WithoutEscapes(plain, afterLike) == WithoutEscapes(numbered, afterNumbers),
                  "the LIKE rewrite only adds ESCAPE '' outside quotes and comments");
    // Walks both texts side by side: an ESCAPE clause in the result that the numbered text
    // does not have at the same place was added.
    size_t added = 0;
    for (size_t i = 0, j = 0; i < plain.size();) {
        const bool here = afterLike.code[i] && plain.compare(i, kEscapeLen, kEscape) == 0;
        const bool there = j < numbered.size() && afterNumbers.code[j] && numbered.compare(j, kEscapeLen, kEscape) == 0;
        if (here && there) {
            i += kEscapeLen;
            j += kEscapeLen;
            continue;
        }
        if (!here) {
            ++i;
            ++j;
            continue;
        }
        ++added;
        // Right after a pattern: a literal, "?" or "$n".
        fuzz::Require(i > 0, "ESCAPE follows a pattern");
        const char last = plain[i - 1];
        size_t digits = i;
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(plain[digits - 1])))
            --digits;
        fuzz::Require(last == '\'' || last == '?' || (digits < i && digits > 0 && plain[digits - 1] == '$'),
                      "ESCAPE follows a literal or a parameter");
        size_t next = i + kEscapeLen;
        while (next < plain.size() && IsBlank(plain[next]))
            ++next;
        fuzz::Require(next >= plain.size() || plain[next] != '|', "no ESCAPE before a ||");
        i += kEscapeLen;
    }
    // At most one per LIKE written.
    size_t likes = 0;
    auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80); };
    for (size_t i = 0; i + 4 <= numbered.size(); ++i) {
        bool like = afterNumbers.code[i] && (i == 0 || !wordChar(numbered[i - 1])) &&
                    (i + 4 == numbered.size() || !wordChar(numbered[i + 4]));
        for (size_t k = 0; like && k < 4; ++k)
            like = std::tolower(static_cast<unsigned char>(numbered[i + k])) == "like"[k];
        likes += like;
    }
    fuzz::Require(added <= likes, "ESCAPE is added only for a LIKE");

    // The rest of the translation reads any text without running away.
    (void)pg::SplitScript(in);
    (void)pg::FirstWord(in);
    std::vector<std::string> statements;
    std::string error;
    if (pg::IsCreateTable(in) && pg::TranslateCreateTable(in, statements, error))
        CheckCreateTable(in, before, statements);
    std::string query;
    (void)pg::TranslateTableInfo(in, query);
    bool noCase = false;
    (void)pg::ServerConstraints(in, &noCase);
    (void)db::sql::DropNumberChecks(in);

    // A WITH reads unless a writing word stands outside quotes and comments.
    if (pg::FirstWord(in) == "with") {
        bool writes = false;
        for (const char* w : {"insert", "update", "delete", "merge"}) {
            const size_t n = std::strlen(w);
            for (size_t i = 0; !writes && i + n <= in.size(); ++i) {
                bool word = before.code[i] && (i == 0 || !wordChar(in[i - 1])) &&
                            (i + n == in.size() || !wordChar(in[i + n]));
                for (size_t k = 0; word && k < n; ++k)
                    word = std::tolower(static_cast<unsigned char>(in[i + k])) == w[k];
                writes = word;
            }
        }
        fuzz::Require(pg::IsReadingQuery(in) == !writes, "a WITH writes by its words outside quotes and comments");
    }
    // A column change names parts of the statement as written.
    db::ColumnChange change;
    if (db::ReadColumnChange(in, change))
        fuzz::Require(!change.type.empty() && in.find(change.table) != std::string::npos &&
                          in.find(change.column) != std::string::npos && in.find(change.type) != std::string::npos &&
                          in.find(change.constraints) != std::string::npos,
                      "a column change is read from the statement's own text");
    return 0;
}
