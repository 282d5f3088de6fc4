#pragma once
// Small text helpers every part of the engine layer needs for SQL and connection strings.

#include <string>
#include <string_view>

namespace db {

inline std::string LowerAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

inline std::string TrimBlanks(std::string_view s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

// "[Name]", "`Name`" and "\"Name\"" all name Name.
inline std::string Unquote(const std::string& ident)
{
    if (ident.size() >= 2) {
        char f = ident.front(), l = ident.back();
        if ((f == '[' && l == ']') || (f == '"' && l == '"') || (f == '`' && l == '`'))
            return ident.substr(1, ident.size() - 2);
    }
    return ident;
}

} // namespace db
