#pragma once
// The chunked transfer coding of an HTTP response body, undone as its blocks arrive. A
// chunk's size line (hexadecimal, perhaps with extensions after ";"), its data and the line
// end after it may each be cut across blocks anywhere; the trailer lines after the last
// chunk are read and dropped. Lines end with CR LF or a bare LF.

#include <cstddef>
#include <string>

class CChunkedBody
{
public:
    enum class Result { More, Done, Malformed };

    // Appends the data bytes the block carries to out. Once Done or Malformed, every later
    // byte is ignored and the same result returned.
    Result Feed(const char* bytes, size_t count, std::string& out);
    void Reset() { *this = CChunkedBody(); }
    bool IsDone() const { return m_step == Step::Done; }
    bool IsMalformed() const { return m_step == Step::Malformed; }
    // The data bytes the chunks carried so far, whether or not the taker kept them all.
    long long DataLength() const { return m_llData; }

private:
    enum class Step { Size, Extension, SizeLf, Data, DataCr, DataLf, TrailerStart, TrailerLine, TrailerLf, Done, Malformed };

    // Where a size line that has just ended leads: the data, or the trailer after the last chunk.
    void EndSizeLine();

    Step m_step = Step::Size;
    unsigned long long m_nLeft = 0; // data bytes of this chunk still to come
    bool m_bDigits = false;         // the size line has at least one digit
    long long m_llData = 0;
};
