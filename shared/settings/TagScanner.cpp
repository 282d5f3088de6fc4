/*
 * Finds tags by plain searching and answers questions about the tag at a given "<". Reset and Next
 * move m_nPos from one "<" to the next; the other calls leave it alone and take the tag as a
 * pointer into m_strText. Inner texts and attributes find the end of the tag with FindGt, and text
 * answers go out through the single m_strResult, so a later call overwrites an earlier answer.
 * Remembered holds offsets and attribute values of the current text, which limits the work when
 * many tags repeat a search.
 */
#include "shared/settings/TagScanner.h"

#include "platform/text/Gbk.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

constexpr size_t kMaxName = 31;
// Longer values and inner texts are cut to whole characters within the limit.
constexpr size_t kMaxValue = 1023;

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII-only case folding: bytes of double-byte characters compare as they are.
bool StartsWithNoCase(const char* text, const char* prefix, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        // The zero check comes first, so a prefix longer than the rest of the text stops at the
        // terminator and nothing behind it is read.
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

struct CTagScanner::Memory
{
    // The text this was built for.
    const char* data = nullptr;
    size_t size = 0;
    size_t length = 0; // up to the first zero byte: the C string the scan reads
    // Offsets of "</name" followed by ">" or a blank, by lower-cased name; built on first use.
    bool endsRead = false;
    std::unordered_map<std::string, std::vector<size_t>> ends;
    // The last ">" search: no ">" lies in [gtFrom, gtAt).
    size_t gtFrom = std::string::npos;
    size_t gtAt = std::string::npos;
    // The last search for each attribute name: from, the tag's end, the first match in
    // [from, end) (npos for none) and the value read there.
    struct Attribute
    {
        size_t from = 0;
        // A fresh entry has end 0, which no tag has because its ">" follows its "<", so the first
        // question searches.
        size_t end = 0;
        size_t match = std::string::npos;
        bool read = false;
        bool found = false;
        std::string value;
    };
    std::unordered_map<std::string, Attribute> attributes;
};

CTagScanner::CTagScanner() = default;
// Defined here because destroying the unique_ptr needs the complete Memory type, which the header
// only declares.
CTagScanner::~CTagScanner() = default;

CTagScanner::Memory& CTagScanner::Remembered()
{
    if (!m_pMemory || m_pMemory->data != m_strText.data() || m_pMemory->size != m_strText.size()) {
        m_pMemory = std::make_unique<Memory>();
        m_pMemory->data = m_strText.data();
        m_pMemory->size = m_strText.size();
        m_pMemory->length = std::strlen(m_strText.c_str());
    }
    return *m_pMemory;
}

size_t CTagScanner::FindGt(size_t from)
{
    Memory& m = Remembered();
    if (from >= m.length)
        return std::string::npos;
    // The last answer holds for every start between the last start and the ">" it found. With ">"
    // at 10 found from 3, a question from 7 gets 10 at once, while one from 2 or 11 searches
    // again. The initial gtFrom of npos lies above every offset, so the first call searches.
    if (m.gtFrom <= from && (m.gtAt == std::string::npos || from <= m.gtAt))
        return m.gtAt;
    const char* base = m_strText.c_str();
    const void* gt = std::memchr(base + from, '>', m.length - from);
    m.gtFrom = from;
    m.gtAt = gt ? static_cast<size_t>(static_cast<const char*>(gt) - base) : std::string::npos;
    return m.gtAt;
}

const char* CTagScanner::Reset()
{
    m_pMemory.reset();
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
    const size_t length = Remembered().length;
    // m_nPos is public and may not fit the current text; the search must not start behind the
    // terminating zero.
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
        // A slash in front stays, so an end tag reads as "/font"; from index 2 on it ends the
        // name, so "<br/>" gives "br".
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
    const std::string name = n;
    const char* base = m_strText.c_str();
    const size_t gt = FindGt(static_cast<size_t>(tag - base) + 1);
    if (gt == std::string::npos || base[gt - 1] == '/')
        return nullptr;
    // The first end tag of the name after the ">": every end tag of the text is listed once.
    Memory& m = Remembered();
    if (!m.endsRead) {
        m.endsRead = true;
        for (const char* lt = std::strstr(base, "</"); lt; lt = std::strstr(lt + 1, "</")) {
            size_t k = 2;
            while (k - 2 <= kMaxName && lt[k] && lt[k] != '>' && lt[k] != ' ')
                ++k;
            if (k - 2 <= kMaxName && (lt[k] == '>' || lt[k] == ' ')) {
                std::string key(lt + 2, k - 2);
                for (char& c : key)
                    c = LowerAscii(c);
                // Offsets are added from left to right, so each list is sorted, which the binary
                // search below relies on.
                m.ends[key].push_back(static_cast<size_t>(lt - base));
            }
        }
    }
    auto found = m.ends.find(name);
    if (found == m.ends.end())
        return nullptr;
    // In "<b>hi</b>" the ">" is at 2 and the end tag at 5, so the inner text is the 2 bytes from
    // 3. The nearest end tag counts, even when it closes a nested element of the same name.
    auto at = std::upper_bound(found->second.begin(), found->second.end(), gt);
    if (at == found->second.end())
        return nullptr;
    const std::string_view inner(base + gt + 1, *at - (gt + 1));
    m_strResult.assign(inner.substr(0, text::WholeCharsPrefix(inner, kMaxValue)));
    return m_strResult.c_str();
}

const char* CTagScanner::GetAttribute(const char* tag, const char* name)
{
    if (!tag || !name || !*name)
        return nullptr;
    const char* base = m_strText.c_str();
    const size_t from = static_cast<size_t>(tag - base);
    const size_t end = FindGt(from);
    if (end == std::string::npos)
        return nullptr;
    const size_t length = std::strlen(name);
    // The first blank followed by the name and "=" or a blank; tags that share an end and
    // lie before that match share the answer, so it is searched for and read once.
    Memory::Attribute& a = Remembered().attributes[name];
    // With a match at 20 found from 5, a tag at 12 with the same end takes the answer over, and a
    // tag at 25 searches again.
    if (!(a.end == end && a.from <= from && (a.match == std::string::npos || from <= a.match))) {
        a = Memory::Attribute();
        a.from = from;
        a.end = end;
        for (size_t p = from; p < end; ++p) {
            // Read only after the whole name has matched, so at the furthest it points at the
            // terminator.
            const char* q = base + p + 1 + length;
            if (IsBlank(base[p]) && StartsWithNoCase(base + p + 1, name, length) && (*q == '=' || *q == ' ')) {
                a.match = p;
                break;
            }
        }
    }
    if (a.match == std::string::npos)
        return nullptr;
    if (!a.read) {
        a.read = true;
        const char* q = base + a.match + 1 + length;
        // Takes "name=value" and, with one space, "name =value". A name followed by neither gives
        // null, and a later repeat of it is not tried.
        const char* value = *q == '=' ? ParseValue(q + 1) : q[1] == '=' ? ParseValue(q + 2) : nullptr;
        a.found = value != nullptr;
        a.value = value ? value : "";
    }
    if (!a.found)
        return nullptr;
    m_strResult = a.value;
    return m_strResult.c_str();
}

const char* CTagScanner::ParseValue(const char* p)
{
    if (!p || *p == '\0' || IsBlank(*p))
        return nullptr;
    // A quoted value runs to the next quote of the same kind, across blanks and ">". Two quotes in
    // a row give an empty string, not null.
    if (*p == '"' || *p == '\'') {
        const char* close = std::strchr(p + 1, *p);
        if (!close)
            return nullptr;
        const std::string_view value(p + 1, static_cast<size_t>(close - (p + 1)));
        m_strResult.assign(value.substr(0, text::WholeCharsPrefix(value, kMaxValue - 1)));
        return m_strResult.c_str();
    }
    const char* q = p;
    while (*q && *q != ' ' && *q != '>' && !IsBlank(*q))
        ++q;
    if (*q == '\0' || q == p)
        return nullptr;
    const std::string_view value(p, static_cast<size_t>(q - p));
    m_strResult.assign(value.substr(0, text::WholeCharsPrefix(value, kMaxValue)));
    return m_strResult.c_str();
}

int CTagScanner::GetOptions(const char* tag, std::vector<std::string>& list)
{
    list.clear();
    const char* inner = GetInnerText(tag);
    if (!inner)
        return 0;
    // inner points into m_strResult, so it is copied into a second scanner, whose searches leave
    // this one's position alone. The inner text is cut at 1023 bytes, so options behind that point
    // are not listed.
    CTagScanner options;
    options.m_strText = inner;
    for (const char* t = options.Reset(); t; t = options.Next()) {
        const char* name = options.GetTagName(t);
        if (!name || std::strcmp(name, "option") != 0)
            continue;
        // <option value="1">One</option> adds "1"; with a missing or empty value it adds "One".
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
