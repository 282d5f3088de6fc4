/*
 * Undoes the chunked coding with a state machine that takes one byte at a time, except for chunk
 * data, which is copied in runs. All progress sits in the members, so a block may end inside a
 * size, a line end or the data, and the next Feed carries on there. The steps go round from size
 * line to data to line end, until a size of 0 leads to the trailer, whose first empty line ends
 * the body.
 */
#include "shared/net/ChunkedBody.h"

#include "platform/text/Numbers.h"

#include <algorithm>

namespace {

// No chunk the client could keep is larger; a longer size is a broken or hostile stream.
constexpr unsigned long long kMaxChunk = 0x7FFFFFFF;

} // namespace

void CChunkedBody::EndSizeLine()
{
    m_step = m_nLeft == 0 ? Step::TrailerStart : Step::Data;
}

CChunkedBody::Result CChunkedBody::Feed(const char* bytes, size_t count, std::string& out)
{
    for (size_t i = 0; i < count && m_step != Step::Done && m_step != Step::Malformed; ++i) {
        const char c = bytes[i];
        switch (m_step) {
        case Step::Size:
            if (int digit = text::HexDigitValue(c); digit >= 0) {
                m_nLeft = m_nLeft * 16 + static_cast<unsigned>(digit);
                // Tells a size of 0, which ends the data, from a line without digits, which is
                // malformed: m_nLeft is 0 in both.
                m_bDigits = true;
                // Tested after each digit, so m_nLeft is at most 0x7FFFFFFF before it is
                // multiplied and cannot overflow, however long the line.
                if (m_nLeft > kMaxChunk)
                    m_step = Step::Malformed;
            } else if (!m_bDigits) {
                m_step = Step::Malformed;
            } else if (c == ';' || c == ' ' || c == '\t') {
                m_step = Step::Extension;
            } else if (c == '\r') {
                m_step = Step::SizeLf;
            } else if (c == '\n') {
                EndSizeLine();
            } else {
                m_step = Step::Malformed;
            }
            break;
        case Step::Extension:
            if (c == '\r')
                m_step = Step::SizeLf;
            else if (c == '\n')
                EndSizeLine();
            break;
        case Step::SizeLf:
            if (c == '\n')
                EndSizeLine();
            else
                m_step = Step::Malformed;
            break;
        case Step::Data: {
            const size_t take = static_cast<size_t>(std::min<unsigned long long>(m_nLeft, count - i));
            out.append(bytes + i, take);
            m_llData += static_cast<long long>(take);
            m_nLeft -= take;
            // The loop's ++i adds the last step: with 5 bytes taken at i = 10, i becomes 14 and
            // the next byte read is 15. The run is never empty, as Data is entered only with
            // m_nLeft above 0.
            i += take - 1;
            if (m_nLeft == 0)
                m_step = Step::DataCr;
            break;
        }
        case Step::DataCr:
        case Step::DataLf:
            if (c == '\n') {
                m_step = Step::Size;
                // m_nLeft is already 0 here, so the flag is all that needs resetting for the next
                // size.
                m_bDigits = false;
            } else if (c == '\r' && m_step == Step::DataCr) {
                m_step = Step::DataLf;
            } else {
                m_step = Step::Malformed;
            }
            break;
        case Step::TrailerStart:
            m_step = c == '\n' ? Step::Done : c == '\r' ? Step::TrailerLf : Step::TrailerLine;
            break;
        case Step::TrailerLine:
            if (c == '\n')
                m_step = Step::TrailerStart;
            break;
        case Step::TrailerLf:
            m_step = c == '\n' ? Step::Done : Step::Malformed;
            break;
        case Step::Done:
        case Step::Malformed:
            break;
        }
    }
    if (m_step == Step::Done)
        return Result::Done;
    return m_step == Step::Malformed ? Result::Malformed : Result::More;
}
