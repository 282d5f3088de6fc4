#include "platform/text/Gbk.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>

namespace text {

namespace {

// One iconv descriptor per direction and thread; opening one costs more than converting a
// short text.
class Converter
{
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts the whole input; false on any invalid or unconvertible sequence.
    bool Convert(std::string_view in, std::string& out)
    {
        out.clear();
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            return false;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        out.resize(in.size() * 2 + 8);
        char* inPtr = const_cast<char*>(in.data());
        size_t inLeft = in.size();
        size_t done = 0;
        while (inLeft > 0) {
            char* outPtr = out.data() + done;
            size_t outLeft = out.size() - done;
            size_t rc = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            done = out.size() - outLeft;
            if (rc == static_cast<size_t>(-1)) {
                if (errno == E2BIG) {
                    out.resize(out.size() * 2);
                    continue;
                }
                out.clear();
                return false;
            }
        }
        out.resize(done);
        return true;
    }

private:
    iconv_t m_cd;
};

// GB18030 rather than GBK: every GBK character keeps its bytes, and every other character
// has a four-byte form, so nothing typed, pasted or stored is lost on the way in or out.
// (glibc's GBK encoder also skips Unicode tag characters without an error.)
Converter& GbkDecoder()
{
    thread_local Converter c("UTF-8", "GB18030");
    return c;
}

Converter& GbkEncoder()
{
    thread_local Converter c("GB18030", "UTF-8");
    return c;
}

bool IsAscii(std::string_view s)
{
    // Eight bytes at a time, every word or'ed together without an early exit: the texts it
    // sees are short and nearly always ASCII to the end. The last word overlaps the one
    // before it rather than leave a tail of single bytes; a text under eight bytes is read
    // in pieces of four, two and one.
    const char* p = s.data();
    const size_t n = s.size();
    std::uint64_t all = 0;
    if (n >= 8) {
        std::uint64_t word;
        for (size_t i = 0; i + 8 <= n; i += 8) {
            std::memcpy(&word, p + i, 8);
            all |= word;
        }
        std::memcpy(&word, p + n - 8, 8);
        all |= word;
    } else {
        if (n & 4) {
            std::uint32_t four;
            std::memcpy(&four, p, 4);
            all |= four;
            p += 4;
        }
        if (n & 2) {
            std::uint16_t two;
            std::memcpy(&two, p, 2);
            all |= two;
            p += 2;
        }
        if (n & 1)
            all |= static_cast<unsigned char>(*p);
    }
    return (all & 0x8080808080808080ull) == 0;
}

bool IsDigitByte(unsigned char c) { return c >= 0x30 && c <= 0x39; }

} // namespace

size_t CharLength(std::string_view s, size_t i)
{
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (!IsLeadByte(c) || i + 1 >= s.size())
        return 0;
    unsigned char c2 = static_cast<unsigned char>(s[i + 1]);
    if (IsDigitByte(c2))
        return i + 3 < s.size() && IsLeadByte(static_cast<unsigned char>(s[i + 2])) &&
                       IsDigitByte(static_cast<unsigned char>(s[i + 3]))
                   ? 4
                   : 0;
    return 2;
}

size_t WholeCharsPrefix(std::string_view s, size_t maxBytes)
{
    if (s.size() <= maxBytes)
        return s.size();
    size_t i = 0;
    while (i < maxBytes) {
        // Eight ASCII bytes at a time, each a character of its own: a scanner cuts every
        // long text it is asked for, and a crafted page asks for many.
        if (maxBytes - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, s.data() + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const size_t step = std::max<size_t>(1, CharLength(s, i));
        if (i + step > maxBytes)
            break;
        i += step;
    }
    return i;
}

size_t CharsPrefix(std::string_view s, size_t count)
{
    size_t i = 0;
    for (size_t n = 0; i < s.size() && n < count; ++n)
        i += std::max<size_t>(1, CharLength(s, i));
    return std::min(i, s.size());
}

namespace {

// Character by character: the euro sign 0x80 of the Windows code page (which GB18030
// spells A2E3) is read as such; any other character that does not decode becomes U+FFFD
// when lenient and fails the whole text otherwise. An ASCII byte is never taken as part
// of a broken character.
bool DecodeByCharacter(std::string_view gbk, std::string& out, bool lenient)
{
    out.clear();
    std::string piece;
    for (size_t i = 0; i < gbk.size();) {
        unsigned char c = static_cast<unsigned char>(gbk[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (c == 0x80) {
            out += "\xE2\x82\xAC";
            ++i;
            continue;
        }
        size_t len = CharLength(gbk, i);
        if (len && GbkDecoder().Convert(gbk.substr(i, len), piece)) {
            out += piece;
            i += len;
            continue;
        }
        if (!lenient) {
            out.clear();
            return false;
        }
        out += "\xEF\xBF\xBD";
        ++i;
    }
    return true;
}

} // namespace

bool GbkToUtf8(std::string_view gbk, std::string& utf8)
{
    if (IsAscii(gbk)) {
        utf8.assign(gbk);
        return true;
    }
    return GbkDecoder().Convert(gbk, utf8) || DecodeByCharacter(gbk, utf8, false);
}

bool Utf8ToGbk(std::string_view utf8, std::string& gbk)
{
    // ASCII, nearly every value a list reads, is the same in both: copied into the buffer the
    // string already has (a list page's cells are converted into the last page's).
    if (IsAscii(utf8)) {
        gbk.clear();
        gbk.append(utf8);
        return true;
    }
    return GbkEncoder().Convert(utf8, gbk);
}

std::string ToUtf8Lenient(std::string_view gbk)
{
    std::string out;
    if (!GbkToUtf8(gbk, out))
        DecodeByCharacter(gbk, out, true);
    return out;
}

std::string FromUtf8Lenient(std::string_view utf8)
{
    std::string out;
    if (Utf8ToGbk(utf8, out))
        return out;
    return FromQString(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

QString ToQString(std::string_view gbk)
{
    if (IsAscii(gbk))
        return QString::fromLatin1(gbk.data(), static_cast<qsizetype>(gbk.size()));
    std::string utf8 = ToUtf8Lenient(gbk);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string FromQString(const QString& str)
{
    QByteArray utf8 = str.toUtf8();
    std::string out;
    if (Utf8ToGbk(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), out))
        return out;
    // Character by character: only what has no form at all (a lone surrogate) becomes '?'.
    out.clear();
    std::string piece;
    for (qsizetype i = 0; i < str.size();) {
        qsizetype len = (str.at(i).isHighSurrogate() && i + 1 < str.size()) ? 2 : 1;
        QByteArray one = str.mid(i, len).toUtf8();
        if (Utf8ToGbk(std::string_view(one.constData(), static_cast<size_t>(one.size())), piece))
            out += piece;
        else
            out += '?';
        i += len;
    }
    return out;
}

std::string NativePath(std::string_view gbkPath)
{
    std::string utf8 = ToUtf8Lenient(gbkPath);
    for (char& c : utf8)
        if (c == '\\')
            c = '/';
    return utf8;
}

std::string FromNativePath(std::string_view nativePath)
{
    return FromUtf8Lenient(nativePath);
}

std::string LowerAscii(std::string_view gbk)
{
    std::string out;
    out.reserve(gbk.size());
    for (size_t i = 0; i < gbk.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(gbk[i]);
        if (IsLeadByte(c) && i + 1 < gbk.size()) {
            out += gbk.substr(i, 2);
            ++i;
            continue;
        }
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c);
    }
    return out;
}

int CompareNoCase(std::string_view a, std::string_view b)
{
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[j]);
        if (IsLeadByte(ca) || IsLeadByte(cb)) {
            // Compare the whole double-byte character byte for byte, without folding.
            size_t la = (IsLeadByte(ca) && i + 1 < a.size()) ? 2 : 1;
            size_t lb = (IsLeadByte(cb) && j + 1 < b.size()) ? 2 : 1;
            int r = a.substr(i, la).compare(b.substr(j, lb));
            if (r != 0)
                return r < 0 ? -1 : 1;
            i += la;
            j += lb;
            continue;
        }
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<unsigned char>(ca + 32);
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<unsigned char>(cb + 32);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

} // namespace text
