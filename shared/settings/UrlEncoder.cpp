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
    // A lead byte standing last has no trail inside the given length: it is dropped
    // rather than read past the end.
    std::string out;
    std::string piece;
    for (size_t i = 0; i < len;) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (i + 1 >= len)
            break;
        piece = text::ToUtf8Lenient(std::string_view(text + i, 2));
        out += piece;
        i += 2;
    }
    m_strResult = std::move(out);
    return m_strResult.c_str();
}
