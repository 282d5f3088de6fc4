#pragma once
// SQL text read as tokens: the one reader every layer uses to tell quoted text, quoted names
// and comments from the words around them. UTF-8. A walk over all tokens is linear in the
// text and needs no recursion, since a restored file can hold any text.

#include <string>
#include <vector>

namespace db::sql {

bool IsBlank(char c);
// Letters, digits, "_" and every byte of a multi-byte UTF-8 character. A word token also
// takes "$" after its first character, as the engine's names do.
bool IsWordChar(char c);

// Literal: '...'; Name: "...", `...` or [...]; Comment: -- to the end of the line or
// /* ... */. Other is a single character. An unterminated literal, name or comment runs to
// the end of the text.
enum class Tok { Blank, Word, Literal, Name, Comment, Other };

struct Token
{
    Tok kind;
    size_t begin;
    size_t end;
    bool closed = true; // false for a literal, name or comment the text ends inside
};

// The token at i (< sql.size()); every character is looked at a bounded number of times.
Token NextToken(const std::string& sql, size_t i);
std::vector<Token> Tokenize(const std::string& sql);

// Whether the token is the word, without regard to case (lowerWord in lower case).
bool IsWord(const std::string& sql, const Token& t, const char* lowerWord);
bool IsChar(const std::string& sql, const Token& t, char c);
// Blanks and comments separate words and mean nothing else.
inline bool IsSpace(const Token& t) { return t.kind == Tok::Blank || t.kind == Tok::Comment; }
// The index of the first token from k on that is neither blank nor a comment (or the count).
size_t NextSignificant(const std::vector<Token>& tokens, size_t k);

// Whether a condition holds a contains search: LIKE with a quoted pattern that starts with
// "%" ("Name like '%x%'"), which no index can answer.
bool HoldsContainsSearch(const std::string& sql);

// A word that ends a column's declared type and starts its constraints ("NOT NULL").
bool IsConstraintWord(const std::string& sql, const Token& t);

// Finds the number checks the system's DDL gives a number column, "CHECK (typeof(c) IN
// (...))", in one text, its parentheses paired as the engine pairs them (never inside
// quotes or comments). Asked at rising offsets, it reads the text once in all.
class NumberCheckFinder
{
public:
    explicit NumberCheckFinder(const std::string& text);
    // Where a number check that starts with the token t ends, or npos.
    size_t EndOf(const Token& t);

private:
    const std::string& m_s;
    std::vector<Token> m_tokens;
    std::vector<size_t> m_match; // for a "(" token the index of its ")"; npos otherwise
    size_t m_at = 0; // the token last asked about
};

// The text without the clauses clauseEnd(token) finds: asked at every token outside quotes
// and comments, it returns where a clause starting there ends, or npos. Each clause goes
// with the blanks before it, and one blank stands where it stood when what follows it
// would otherwise touch what came before ("NOT NULL CHECK (...)DEFAULT 1"); everything
// else (quoted text and comments too) stays as written.
template <typename ClauseEnd>
std::string DropClauses(const std::string& s, ClauseEnd clauseEnd)
{
    std::string out;
    size_t blanksFrom = std::string::npos; // where the blanks before the current token began
    bool dropped = false; // a clause was dropped right before the current token
    bool lineComment = false; // the last token kept before blanks is a "--" comment
    for (size_t i = 0; i < s.size();) {
        const Token t = NextToken(s, i);
        const size_t end = t.kind == Tok::Word ? clauseEnd(t) : std::string::npos;
        if (end != std::string::npos) {
            if (blanksFrom != std::string::npos)
                out.resize(out.size() - (t.begin - blanksFrom));
            if (lineComment)
                out += '\n'; // the line end that closes the comment stays
            blanksFrom = std::string::npos;
            dropped = true;
            lineComment = false;
            i = end;
            continue;
        }
        if (dropped && t.kind != Tok::Blank && !out.empty() && !IsBlank(out.back()))
            out += ' ';
        dropped = false;
        if (t.kind != Tok::Blank)
            lineComment = t.kind == Tok::Comment && s[t.begin] == '-';
        blanksFrom = t.kind == Tok::Blank ? t.begin : std::string::npos;
        out.append(s, t.begin, t.end - t.begin);
        i = t.end;
    }
    return out;
}

// The text without its number checks.
std::string DropNumberChecks(const std::string& text);

} // namespace db::sql
