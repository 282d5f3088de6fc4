/*
 * Splits a query string into pairs, keeps them in order and answers lookups from that list. Parse
 * drops the earlier pairs, cuts the new text and decodes the values through UrlDecode; names stay
 * as written. GetValue scans what Parse left, and the pointer it returns lies inside a pair, so it
 * ends with the next Parse or Clear.
 */
#include "plugins/payrill/QueryParser.h"

#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"

const char* UrlDecode(std::string& out, const char* input)
{
    if (!input)
        return nullptr;
    // Emptied before input is read, so input must not point into out.
    out.clear();
    for (const char* p = input; *p; ++p) {
        if (*p == '+') {
            out += ' ';
        } else if (*p == '%') {
            // p[2] is read only once p[1] is a hex digit; a text ending in "%" is therefore not
            // read past its NUL.
            int hi = text::HexDigitValue(p[1]);
            int lo = hi < 0 ? -1 : text::HexDigitValue(p[2]);
            if (lo < 0)
                continue; // a lone "%" is dropped, what follows stays
            const char byte = static_cast<char>(hi * 16 + lo);
            if (byte == '\0')
                break;
            out += byte;
            p += 2;
        } else {
            out += *p;
        }
    }
    return out.c_str();
}

CQueryParser::CQueryParser() = default;
CQueryParser::~CQueryParser() = default;

void CQueryParser::Clear()
{
    m_arrPairs.clear();
    m_strPath.clear();
    m_strQuery.clear();
}

int CQueryParser::Parse(const std::string& text)
{
    Clear();
    m_strText = text;
    const size_t mark = text.find('?');
    if (mark == std::string::npos) {
        m_strPath = text;
        m_strQuery = text;
    } else {
        m_strPath = text.substr(0, mark);
        m_strQuery = text.substr(mark + 1);
    }
    const std::string& q = m_strQuery;
    // A pair starts at 0 and after every "&"; its "=" may lie beyond the next "&".
    for (size_t start = 0; start <= q.size();) {
        // "a&b=1" gives two pairs: from 0 the "=" at 3 makes "a&b", then from 2 it makes "b", both
        // with value "1".
        const size_t eq = q.find('=', start);
        if (eq == std::string::npos)
            break;
        const size_t end = q.find('&', eq + 1);
        auto pair = std::make_unique<Pair>();
        pair->name = q.substr(start, eq - start);
        const std::string raw = q.substr(eq + 1, end == std::string::npos ? std::string::npos : end - eq - 1);
        UrlDecode(pair->value, raw.c_str());
        m_arrPairs.push_back(std::move(pair));
        const size_t next = q.find('&', start);
        if (next == std::string::npos)
            break;
        start = next + 1;
    }
    return static_cast<int>(m_arrPairs.size());
}

const char* CQueryParser::GetValue(const std::string& name) const
{
    for (const auto& pair : m_arrPairs)
        if (text::EqualsNoCase(pair->name, name))
            return pair->value.c_str();
    return nullptr;
}
