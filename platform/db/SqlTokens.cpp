/*
 * Splits SQL text into tokens and answers questions about them without building a syntax tree.
 * NextToken does the reading; Tokenize repeats it over a whole text, and the word and character
 * tests look only at the token kinds that can match, so quoted text and comments never pass for
 * syntax. On top of these, NumberCheckFinder pairs parentheses and recognises one exact form of
 * CHECK clause, which DropNumberChecks removes through DropClauses.
 */
#include "platform/db/SqlTokens.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

namespace db::sql {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool IsWordChar(char c)
{
    // The cast matters: isalnum is undefined for a negative char, which a byte of a multi-byte
    // character can be.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

Token NextToken(const std::string& sql, size_t i)
{
    const size_t n = sql.size();
    const char c = sql[i];
    // With doubled set, two closing quotes in a row belong to the content, so 'it''s' is one token
    // of seven characters. A bracketed name ends at its first "]".
    auto quoted = [&](Tok kind, char close, bool doubled) {
        size_t j = i + 1;
        while (j < n) {
            if (sql[j] == close) {
                if (doubled && j + 1 < n && sql[j + 1] == close) {
                    j += 2;
                    continue;
                }
                return Token{kind, i, j + 1};
            }
            ++j;
        }
        return Token{kind, i, n, false};
    };
    if (c == '\'')
        return quoted(Tok::Literal, '\'', true);
    if (c == '"' || c == '`')
        return quoted(Tok::Name, c, true);
    if (c == '[')
        return quoted(Tok::Name, ']', false);
    if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
        // The line end is left out of the comment and becomes part of the blank token after it.
        size_t j = sql.find('\n', i);
        return {Tok::Comment, i, j == std::string::npos ? n : j};
    }
    if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
        size_t j = sql.find("*/", i + 2);
        return {Tok::Comment, i, j == std::string::npos ? n : j + 2, j != std::string::npos};
    }
    size_t j = i + 1;
    if (IsBlank(c)) {
        while (j < n && IsBlank(sql[j]))
            ++j;
        return {Tok::Blank, i, j};
    }
    if (IsWordChar(c)) {
        // "$" goes on a word as the engine reads names ("Key$1"); it starts none (a "$1").
        while (j < n && (IsWordChar(sql[j]) || sql[j] == '$'))
            ++j;
        return {Tok::Word, i, j};
    }
    return {Tok::Other, i, j};
}

std::vector<Token> Tokenize(const std::string& sql)
{
    std::vector<Token> tokens;
    // Each token takes at least one character and starts where the last one ended, so the loop
    // finishes and the tokens cover the text without gaps.
    for (size_t i = 0; i < sql.size(); i = tokens.back().end)
        tokens.push_back(NextToken(sql, i));
    return tokens;
}

bool IsWord(const std::string& sql, const Token& t, const char* lowerWord)
{
    const size_t len = std::strlen(lowerWord);
    if (t.kind != Tok::Word || t.end - t.begin != len)
        return false;
    for (size_t k = 0; k < len; ++k)
        if (std::tolower(static_cast<unsigned char>(sql[t.begin + k])) != lowerWord[k])
            return false;
    return true;
}

bool IsChar(const std::string& sql, const Token& t, char c)
{
    return t.kind == Tok::Other && sql[t.begin] == c;
}

size_t NextSignificant(const std::vector<Token>& tokens, size_t k)
{
    while (k < tokens.size() && IsSpace(tokens[k]))
        ++k;
    return k;
}

bool HoldsContainsSearch(const std::string& sql)
{
    const std::vector<Token> tokens = Tokenize(sql);
    for (size_t k = 0; k < tokens.size(); ++k) {
        if (!IsWord(sql, tokens[k], "like"))
            continue;
        const size_t p = NextSignificant(tokens, k + 1);
        // The character after the opening quote decides: '%x%' counts, 'x%' does not. The length
        // test keeps a lone quote at the text's end from being read past.
        if (p < tokens.size() && tokens[p].kind == Tok::Literal && tokens[p].end - tokens[p].begin > 1
            && sql[tokens[p].begin + 1] == '%')
            return true;
    }
    return false;
}

bool IsConstraintWord(const std::string& sql, const Token& t)
{
    // "AS" begins a generated column's expression, as "GENERATED ALWAYS AS" does.
    static const char* const kWords[] = {"constraint", "primary",    "not",     "null",      "unique", "check",
                                         "default",    "references", "collate", "generated", "as"};
    return std::any_of(std::begin(kWords), std::end(kWords), [&](const char* w) { return IsWord(sql, t, w); });
}

// Keeps a reference to the text, which must outlive the finder. A stack pairs the parentheses; a
// ")" with nothing open is ignored, and a "(" never closed keeps npos, which EndOf takes as no
// match.
NumberCheckFinder::NumberCheckFinder(const std::string& text) : m_s(text), m_tokens(Tokenize(text))
{
    m_match.assign(m_tokens.size(), std::string::npos);
    std::vector<size_t> open;
    for (size_t k = 0; k < m_tokens.size(); ++k) {
        if (IsChar(m_s, m_tokens[k], '(')) {
            open.push_back(k);
        } else if (IsChar(m_s, m_tokens[k], ')') && !open.empty()) {
            m_match[open.back()] = k;
            open.pop_back();
        }
    }
}

size_t NumberCheckFinder::EndOf(const Token& t)
{
    // CHECK ( typeof ( ... ) IN ( ... ) ), blanks and comments anywhere between.
    if (!IsWord(m_s, t, "check"))
        return std::string::npos;
    // The position only moves forward, which keeps the whole walk linear; a token before it is
    // answered with npos.
    while (m_at < m_tokens.size() && m_tokens[m_at].begin < t.begin)
        ++m_at;
    if (m_at == m_tokens.size() || m_tokens[m_at].begin != t.begin)
        return std::string::npos;
    const size_t n = m_tokens.size();
    // Past the last token these helpers stay at n and match nothing, so the chain below needs no
    // bounds checks of its own.
    auto next = [&](size_t k) { return k < n ? NextSignificant(m_tokens, k + 1) : n; };
    auto isChar = [&](size_t k, char c) { return k < n && IsChar(m_s, m_tokens[k], c); };
    auto isWord = [&](size_t k, const char* w) { return k < n && IsWord(m_s, m_tokens[k], w); };
    const size_t open = next(m_at);
    if (!isChar(open, '(') || m_match[open] == std::string::npos || !isWord(next(open), "typeof"))
        return std::string::npos;
    const size_t argument = next(next(open));
    if (!isChar(argument, '(') || m_match[argument] == std::string::npos || !isWord(next(m_match[argument]), "in"))
        return std::string::npos;
    const size_t list = next(next(m_match[argument]));
    // The list's ")" must be followed directly by the one closing the CHECK. "CHECK (typeof(c) IN
    // ('integer') OR c > 0)" says more than a number check, so it is kept.
    if (!isChar(list, '(') || m_match[list] == std::string::npos || next(m_match[list]) != m_match[open])
        return std::string::npos;
    return m_tokens[m_match[open]].end;
}

std::string DropNumberChecks(const std::string& text)
{
    // One finder serves the whole pass, since DropClauses asks at rising offsets.
    NumberCheckFinder checks(text);
    return DropClauses(text, [&](const Token& t) { return checks.EndOf(t); });
}

} // namespace db::sql
