// The server's statement translation and the scanners that share its tokenizer: any text is
// read in bounded time and stack; quoted text, quoted names and comments come back
// unchanged; ESCAPE '' is added only right after a LIKE pattern, never inside quotes or
// before a "||"; a WITH writes only by its words outside them.
#include "platform/db/ColumnChange.h"
#include "platform/db/PgSql.h"
#include "platform/db/SqlTokens.h"
#include "tests/fuzz/FuzzTarget.h"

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

} // namespace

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
    if (pg::IsCreateTable(in))
        (void)pg::TranslateCreateTable(in, statements, error);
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
