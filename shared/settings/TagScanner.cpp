#include "shared/settings/TagScanner.h"

#include <cstring>

namespace {

constexpr size_t kMaxName = 31;
constexpr size_t kMaxValue = 1023;

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII-only case folding: bytes of double-byte characters compare as they are.
bool StartsWithNoCase(const char* text, const char* prefix, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (!text[i] || LowerAscii(text[i]) != LowerAscii(prefix[i]))
            return false;
    }
    return true;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

CTagScanner::~CTagScanner() = default;

const char* CTagScanner::Reset()
{
    m_nPos = 0;
    const char* base = m_strText.c_str();
    const char* lt = std::strchr(base, '<');
    if (!lt)
        return nullptr;
    m_nPos = static_cast<int>(lt - base) + 1;
    return lt;
}

const char* CTagScanner::Next()
{
    const char* base = m_strText.c_str();
    size_t length = std::strlen(base);
    if (m_nPos < 0 || static_cast<size_t>(m_nPos) >= length)
        return nullptr;
    const char* lt = std::strchr(base + m_nPos, '<');
    if (!lt)
        return nullptr;
    m_nPos = static_cast<int>(lt - base) + 1;
    return lt;
}

const char* CTagScanner::GetTagName(const char* tag)
{
    if (!tag || !*tag)
        return nullptr;
    std::string name;
    const char* p = tag + 1;
    for (size_t i = 0; i < kMaxName; ++i) {
        char c = p[i];
        if (c == '\0' || c == ' ' || c == '>' || c == '\t' || c == '\n' || (c == '/' && i >= 2))
            break;
        name += LowerAscii(c);
    }
    m_strResult = name;
    return m_strResult.c_str();
}

const char* CTagScanner::GetInnerText(const char* tag)
{
    const char* n = GetTagName(tag);
    if (!n || !*n)
        return nullptr;
    std::string name = n;
    const char* gt = std::strchr(tag + 1, '>');
    if (!gt || gt[-1] == '/')
        return nullptr;
    for (const char* lt = std::strchr(gt, '<'); lt; lt = std::strchr(lt + 1, '<')) {
        if (lt[1] != '/' || !StartsWithNoCase(lt + 2, name.c_str(), name.size()))
            continue;
        char after = lt[2 + name.size()];
        if (after == '>' || after == ' ') {
            size_t length = static_cast<size_t>(lt - (gt + 1));
            m_strResult.assign(gt + 1, length < kMaxValue ? length : kMaxValue);
            return m_strResult.c_str();
        }
    }
    return nullptr;
}

const char* CTagScanner::GetAttribute(const char* tag, const char* name)
{
    if (!tag || !name || !*name)
        return nullptr;
    const char* end = std::strchr(tag, '>');
    if (!end)
        return nullptr;
    size_t length = std::strlen(name);
    for (const char* p = tag; p < end; ++p) {
        if (!IsBlank(*p) || !StartsWithNoCase(p + 1, name, length))
            continue;
        const char* q = p + 1 + length;
        if (*q == '=')
            return ParseValue(q + 1);
        if (*q == ' ') {
            if (q[1] != '=')
                return nullptr;
            return ParseValue(q + 2);
        }
    }
    return nullptr;
}

const char* CTagScanner::ParseValue(const char* p)
{
    if (!p || *p == '\0' || IsBlank(*p))
        return nullptr;
    if (*p == '"' || *p == '\'') {
        const char* close = std::strchr(p + 1, *p);
        if (!close)
            return nullptr;
        size_t length = static_cast<size_t>(close - (p + 1));
        m_strResult.assign(p + 1, length < kMaxValue - 1 ? length : kMaxValue - 1);
        return m_strResult.c_str();
    }
    const char* q = p;
    while (*q && *q != ' ' && *q != '>' && !IsBlank(*q))
        ++q;
    if (*q == '\0' || q == p)
        return nullptr;
    size_t length = static_cast<size_t>(q - p);
    m_strResult.assign(p, length < kMaxValue ? length : kMaxValue);
    return m_strResult.c_str();
}

int CTagScanner::GetOptions(const char* tag, std::vector<std::string>& list)
{
    list.clear();
    const char* inner = GetInnerText(tag);
    if (!inner)
        return 0;
    CTagScanner options;
    options.m_strText = inner;
    for (const char* t = options.Reset(); t; t = options.Next()) {
        const char* name = options.GetTagName(t);
        if (!name || std::strcmp(name, "option") != 0)
            continue;
        const char* value = options.GetAttribute(t, "value");
        if (value && *value) {
            list.push_back(value);
            continue;
        }
        const char* text = options.GetInnerText(t);
        if (text && *text)
            list.push_back(text);
    }
    return static_cast<int>(list.size());
}
