#include "platform/db/TypeCodes.h"

#include <cctype>
#include <string>

namespace db {

namespace {

std::string UpperAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool Has(const std::string& s, const char* word) { return s.find(word) != std::string::npos; }

} // namespace

int TypeCodeFromDeclared(std::string_view declared)
{
    std::string t = UpperAscii(declared);
    if (t.find_first_not_of(" \t\r\n") == std::string::npos)
        return 0;
    // Order matters: the longer names hold the shorter ones ("LONGTEXT" holds "TEXT" and
    // "LONG", "SMALLINT" holds "INT").
    if (Has(t, "MEMO") || Has(t, "LONGTEXT"))
        return 203;
    if (Has(t, "BLOB") || Has(t, "BINARY"))
        return 205;
    if (Has(t, "TINYINT") || Has(t, "BYTE"))
        return 17;
    if (Has(t, "SMALLINT"))
        return 2;
    if (Has(t, "INT") || Has(t, "LONG"))
        return 3;
    if (Has(t, "CHAR") || Has(t, "TEXT") || Has(t, "CLOB"))
        return 202;
    // Times are kept as text so that month and day criteria compare their text.
    if (Has(t, "DATE") || Has(t, "TIME"))
        return 202;
    if (Has(t, "SINGLE"))
        return 4;
    if (Has(t, "REAL") || Has(t, "DOUB") || Has(t, "FLOA"))
        return 5;
    // Other numeric declarations (NUMERIC, DECIMAL, CURRENCY) may hold fractions.
    return 5;
}

int TypeCodeFromValue(int valueClass)
{
    switch (valueClass) {
    case ClassInteger:
        return 3;
    case ClassReal:
        return 5;
    case ClassBlob:
        return 205;
    default:
        return 202;
    }
}

bool IsIntegerCode(int code) { return code == 2 || code == 3 || code == 17 || code == 20; }
bool IsRealCode(int code) { return code == 4 || code == 5; }
bool IsTextCode(int code) { return code == 202 || code == 203 || code == 200 || code == 201; }

int DeclaredTextLength(std::string_view declared)
{
    if (TypeCodeFromDeclared(declared) != 202)
        return 0;
    size_t open = declared.find('(');
    if (open == std::string_view::npos)
        return 0;
    long long n = 0;
    size_t i = open + 1;
    while (i < declared.size() && declared[i] == ' ')
        ++i;
    size_t digits = i;
    for (; i < declared.size() && std::isdigit(static_cast<unsigned char>(declared[i])) && n < 1000000000; ++i)
        n = n * 10 + (declared[i] - '0');
    return i > digits ? static_cast<int>(n) : 0;
}

size_t Utf8Length(std::string_view utf8)
{
    size_t n = 0;
    for (char c : utf8)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

std::string TextTooLong(std::string_view field, int length, std::string_view utf8)
{
    // Bytes are never fewer than characters: most texts fit without counting.
    if (length <= 0 || utf8.size() <= static_cast<size_t>(length))
        return std::string();
    size_t chars = Utf8Length(utf8);
    if (chars <= static_cast<size_t>(length))
        return std::string();
    return "字段 " + std::string(field) + " 最多 " + std::to_string(length) + " 个字符，现有 " + std::to_string(chars)
        + " 个。";
}

const char* TypeKindName(std::string_view declared)
{
    const int code = TypeCodeFromDeclared(declared);
    if (IsIntegerCode(code))
        return "整数";
    if (IsRealCode(code))
        return "浮点数";
    // Times are text columns to the engines, but a date to whoever declared them.
    std::string t = UpperAscii(declared);
    if (Has(t, "DATE") || Has(t, "TIME"))
        return "日期";
    return "文字";
}

std::string ValueNotConvertible(std::string_view field, std::string_view stored, std::string_view declared)
{
    return "字段 " + std::string(field) + " 的值 \"" + std::string(stored) + "\" 不能转换为" + TypeKindName(declared)
        + "，类型没有更改。";
}

} // namespace db
