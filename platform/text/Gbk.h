#pragma once
// Text encoding at the program's boundaries. Text inside the program is GBK bytes in
// std::string; Qt sees UTF-16, SQLite and the file system see UTF-8. Every conversion
// goes through here.

#include <QString>

#include <string>
#include <string_view>

namespace text {

// A byte that starts a GBK double-byte character.
inline bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
// The length of the multi-byte character at i: 4 for a GB18030 four-byte form, 2 for a
// double-byte one, 0 when the bytes cannot start a character (the caller then decides).
size_t CharLength(std::string_view s, size_t i);
// The length of the longest prefix of s of at most maxBytes bytes that ends between
// characters: a character the limit would cut in two is left out whole.
size_t WholeCharsPrefix(std::string_view s, size_t maxBytes);
// The length in bytes of the first count characters of s (all of s when it has fewer).
size_t CharsPrefix(std::string_view s, size_t count);

// The program's text is GBK; at runtime it is read and written as GB18030, which keeps
// every GBK character's bytes and gives every other character (emoji, Korean, "ñ") its
// four-byte form, so nothing typed is lost.
//
// Strict conversions: false (and an empty output) when the input does not decode. Used
// where a silent substitution would corrupt data. The input must not lie in the output.
bool GbkToUtf8(std::string_view gbk, std::string& utf8);
bool Utf8ToGbk(std::string_view utf8, std::string& gbk);

// Lenient conversions for display: an undecodable byte becomes U+FFFD, an unpaired
// surrogate '?'. An ASCII byte is never taken as the trail of a broken multi-byte character.
QString ToQString(std::string_view gbk);
std::string FromQString(const QString& str);
std::string ToUtf8Lenient(std::string_view gbk);
std::string FromUtf8Lenient(std::string_view utf8);

// A path as the system writes it (GBK, "\" or "/") to a native UTF-8 file name. The
// separator swap happens after decoding because 0x5C can be the trail byte of a GBK
// character.
std::string NativePath(std::string_view gbkPath);
// A native UTF-8 file name to the system's GBK form (separators unchanged).
std::string FromNativePath(std::string_view nativePath);

// ASCII-only case-insensitive comparison in GBK text: a double-byte character compares
// whole, so its trail byte is never folded as a letter. Result as strcmp.
int CompareNoCase(std::string_view a, std::string_view b);
inline bool EqualsNoCase(std::string_view a, std::string_view b) { return CompareNoCase(a, b) == 0; }
// The text with its ASCII letters in lower case; double-byte characters are kept whole.
std::string LowerAscii(std::string_view gbk);

} // namespace text
