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
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

Token NextToken(const std::string& sql, size_t i)
{
    const size_t n = sql.size();
    const char c = sql[i];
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
        while (j < n && IsWordChar(sql[j]))
            ++j;
        return {Tok::Word, i, j};
    }
    return {Tok::Other, i, j};
}

std::vector<Token> Tokenize(const std::string& sql)
{
    std::vector<Token> tokens;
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

bool IsConstraintWord(const std::string& sql, const Token& t)
{
    static const char* const kWords[] = {"constraint", "primary", "not",        "null",     "unique",
                                         "check",      "default", "references", "collate", "generated"};
    return std::any_of(std::begin(kWords), std::end(kWords), [&](const char* w) { return IsWord(sql, t, w); });
}

size_t NumberCheckFinder::CloseFrom(size_t at)
{
    if (!m_closeKnown || (m_close != std::string::npos && m_close < at)) {
        m_close = m_s.find(')', at);
        m_closeKnown = true;
    }
    return m_close;
}

size_t NumberCheckFinder::EndOf(const Token& t)
{
    // CHECK ( typeof ( ... ) IN ( ... ) ), blanks anywhere between.
    if (!IsWord(m_s, t, "check"))
        return std::string::npos;
    size_t i = t.end;
    auto blanks = [&] {
        while (i < m_s.size() && IsBlank(m_s[i]))
            ++i;
    };
    auto character = [&](char c) {
        blanks();
        if (i >= m_s.size() || m_s[i] != c)
            return false;
        ++i;
        return true;
    };
    auto word = [&](const char* lowerWord) {
        blanks();
        if (i >= m_s.size())
            return false;
        const Token w = NextToken(m_s, i);
        if (!IsWord(m_s, w, lowerWord))
            return false;
        i = w.end;
        return true;
    };
    auto pastClose = [&] {
        const size_t close = CloseFrom(i);
        if (close == std::string::npos)
            return false;
        i = close + 1;
        return true;
    };
    if (character('(') && word("typeof") && character('(') && pastClose() && word("in") && character('(') &&
        pastClose() && character(')'))
        return i;
    return std::string::npos;
}

std::string DropNumberChecks(const std::string& text)
{
    NumberCheckFinder checks(text);
    return DropClauses(text, [&](const Token& t) { return checks.EndOf(t); });
}

} // namespace db::sql
