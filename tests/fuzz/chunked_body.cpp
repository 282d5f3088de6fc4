// The chunked transfer decoder (CChunkedBody) fed a stream in blocks of sizes the first
// byte picks: whatever the cuts, it ends as a whole-stream reference decoder does, with
// the same data bytes, and ignores what follows the end.
#include "shared/net/ChunkedBody.h"
#include "tests/fuzz/FuzzTarget.h"

#include <algorithm>
#include <string>

namespace {

enum class End { More, Done, Malformed };

// The stream read in one piece: size line (hexadecimal digits, at most 0x7FFFFFFF, then
// extensions after ";", a blank or a tab), the line end (CR LF or LF), the data, its line
// end; after the last chunk (size 0) trailer lines up to an empty one.
End Reference(std::string_view s, std::string& body)
{
    size_t i = 0;
    const size_t n = s.size();
    // A line end at i: true when passed; *end the result when the stream stops there.
    auto lineEnd = [&](End& end) {
        if (i >= n) {
            end = End::More;
            return false;
        }
        if (s[i] == '\n') {
            ++i;
            return true;
        }
        if (s[i] == '\r') {
            if (i + 1 >= n) {
                end = End::More;
                return false;
            }
            if (s[i + 1] == '\n') {
                i += 2;
                return true;
            }
        }
        end = End::Malformed;
        return false;
    };
    for (;;) {
        unsigned long long size = 0;
        size_t digits = 0;
        for (; i < n; ++i, ++digits) {
            const char c = s[i];
            const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (v < 0)
                break;
            size = size * 16 + static_cast<unsigned>(v);
            if (size > 0x7FFFFFFF)
                return End::Malformed;
        }
        if (i >= n)
            return End::More;
        if (digits == 0)
            return End::Malformed;
        if (s[i] == ';' || s[i] == ' ' || s[i] == '\t')
            while (i < n && s[i] != '\r' && s[i] != '\n')
                ++i;
        End end = End::More;
        if (!lineEnd(end))
            return end;
        if (size == 0)
            break;
        const size_t take = static_cast<size_t>(std::min<unsigned long long>(size, n - i));
        body.append(s.substr(i, take));
        i += take;
        if (take < size)
            return End::More;
        if (!lineEnd(end))
            return end;
    }
    // Trailer lines; the empty one ends the stream.
    for (;;) {
        if (i >= n)
            return End::More;
        if (s[i] == '\n')
            return End::Done;
        if (s[i] == '\r') {
            if (i + 1 >= n)
                return End::More;
            return s[i + 1] == '\n' ? End::Done : End::Malformed;
        }
        while (i < n && s[i] != '\n')
            ++i;
        if (i >= n)
            return End::More;
        ++i;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // Block sizes from 1 to 64, from a small generator the first byte seeds.
    unsigned state = data[0] | 0x100u;
    const std::string_view stream = fuzz::Bytes(data + 1, size - 1);

    std::string expected;
    const End end = Reference(stream, expected);

    CChunkedBody decoder;
    std::string out;
    CChunkedBody::Result result = CChunkedBody::Result::More;
    for (size_t at = 0; at < stream.size();) {
        state = state * 1103515245u + 12345u;
        const size_t block = std::min<size_t>(1 + (state >> 16) % 64, stream.size() - at);
        result = decoder.Feed(stream.data() + at, block, out);
        at += block;
    }
    const CChunkedBody::Result want = end == End::Done ? CChunkedBody::Result::Done
                                    : end == End::Malformed ? CChunkedBody::Result::Malformed
                                                            : CChunkedBody::Result::More;
    fuzz::Require(result == want, "the stream ends as the reference reads it");
    fuzz::Require(out == expected, "the data bytes are the reference body");
    fuzz::Require(decoder.DataLength() == static_cast<long long>(out.size()), "the data length counts the bytes given");
    fuzz::Require(decoder.IsDone() == (end == End::Done) && decoder.IsMalformed() == (end == End::Malformed),
                  "the state tells the result");
    return 0;
}
