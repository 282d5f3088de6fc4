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

// "[Name]", "`Name`", "\"Name\"" and, where the engine expects a name, "'Name'" all name
// Name; inside the last three a doubled quote is one ("\"c\"\"d\"" names c"d).
inline std::string Unquote(const std::string& ident)
{
    if (ident.size() < 2)
        return ident;
    const char f = ident.front(), l = ident.back();
    if (f == '[' && l == ']')
        return ident.substr(1, ident.size() - 2);
    if (f != l || (f != '"' && f != '`' && f != '\''))
        return ident;
    std::string out;
    for (size_t i = 1; i + 1 < ident.size(); ++i) {
        out += ident[i];
        if (ident[i] == f && i + 2 < ident.size() && ident[i + 1] == f)
            ++i;
    }
    return out;
}

} // namespace db
