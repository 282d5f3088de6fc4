/*
 * Turns bytes into Base64 text three at a time: each group is packed into 24 bits and cut into
 * four 6-bit indexes into the alphabet. The result is built in m_strText, which backs the returned
 * pointer.
 */
#include "shared/net/Base64.h"

#include <cstring>

const char* CBase64::Encode(const char* bytes, int length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    m_strText.clear();
    if (!bytes)
        return m_strText.c_str();
    size_t len = length < 0 ? std::strlen(bytes) : static_cast<size_t>(length);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    size_t groups = 0;
    size_t i = 0;
    for (; i + 3 <= len; i += 3) {
        unsigned v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        m_strText += alphabet[(v >> 18) & 63];
        m_strText += alphabet[(v >> 12) & 63];
        m_strText += alphabet[(v >> 6) & 63];
        m_strText += alphabet[v & 63];
        // 19 groups of four are 76 characters. The break follows a full line at once, so 57 bytes
        // give 76 characters and a closing CR LF.
        if (++groups % 19 == 0)
            m_strText += "\r\n";
    }
    // One byte left over, say 0x4D, gives the indexes 19 and 16 and so "TQ==".
    if (len - i == 1) {
        unsigned v = p[i] << 16;
        m_strText += alphabet[(v >> 18) & 63];
        m_strText += alphabet[(v >> 12) & 63];
        m_strText += "==";
    } else if (len - i == 2) {
        unsigned v = (p[i] << 16) | (p[i + 1] << 8);
        m_strText += alphabet[(v >> 18) & 63];
        m_strText += alphabet[(v >> 12) & 63];
        m_strText += alphabet[(v >> 6) & 63];
        m_strText += '=';
    }
    return m_strText.c_str();
}
