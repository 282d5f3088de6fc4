#include "shared/settings/UrlEncoder.h"

#include "platform/text/Gbk.h"

#include <cstring>

const char* CUrlEncoder::Encode(const char* text)
{
    if (!text)
        return nullptr;
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; text[i] && i < 32767; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    m_strResult = std::move(out);
    return m_strResult.c_str();
}

const char* CUrlEncoder::GbkToUtf8(const char* text, int length)
{
    if (!text)
        return nullptr;
    size_t len = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    if (len == 0)
        return nullptr;
    // The program's text form decoded whole: a character outside GBK keeps its four bytes
    // and a broken one never takes the ASCII byte after it. A lead byte standing last (its
    // trail outside the given length) is dropped, never read past.
    std::string_view gbk(text, len);
    size_t i = 0;
    while (i + 1 < gbk.size()) {
        size_t n = static_cast<unsigned char>(gbk[i]) <= 0x80 ? 1 : text::CharLength(gbk, i);
        i += n ? n : 1;
    }
    if (i < gbk.size() && static_cast<unsigned char>(gbk[i]) > 0x80)
        gbk.remove_suffix(1);
    m_strResult = text::ToUtf8Lenient(gbk);
    return m_strResult.c_str();
}
