/*
 * Converts a stored value in place by changing its class tag and filling the matching member, and
 * renders values as GBK text. Conversion takes its branch from the column code, integer before
 * real before text, and a code in none of these groups leaves the value as it is. Text inside a
 * value is UTF-8, so both rendering functions convert it: one reports text GBK cannot hold, the
 * other falls back to a lenient form so that a message can still be shown.
 */
#include "platform/db/ColumnValues.h"

#include "platform/db/SqlWords.h"
#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"

#include <charconv>
#include <cmath>

namespace db {

bool ConvertForColumn(Value& out, int code)
{
    const int cls = out.cls;
    if (cls == ClassNull)
        return true;
    if (IsIntegerCode(code)) {
        if (cls == ClassInteger)
            return true;
        if (cls == ClassReal) {
            // The bound lies just under 2^63 (about 9.22e18), so the cast below cannot overflow.
            // 3.0 becomes 3 and 3.5 is refused; NaN never equals itself and infinity exceeds the
            // bound, so both are refused too.
            if (std::nearbyint(out.d) != out.d || std::fabs(out.d) > 9.2e18)
                return false;
            out.cls = ClassInteger;
            out.i = static_cast<long long>(out.d);
            return true;
        }
        if (cls == ClassBlob)
            return false;
        std::string t = TrimBlanks(out.bytes);
        if (t.empty()) {
            out.cls = ClassNull;
            return true;
        }
        long long v = 0;
        double dv = 0;
        // The integer parse goes first because a double has 53 bits of precision and would round
        // long keys.
        if (text::ParseLong(t, v)) {
            out.i = v;
        } else if (text::ParseDouble(t, dv) && std::nearbyint(dv) == dv && std::fabs(dv) < 9.2e18) {
            out.i = static_cast<long long>(dv);
        } else {
            return false;
        }
        out.cls = ClassInteger;
        return true;
    }
    if (IsRealCode(code)) {
        if (cls == ClassReal)
            return true;
        if (cls == ClassInteger) {
            out.cls = ClassReal;
            out.d = static_cast<double>(out.i);
            return true;
        }
        if (cls == ClassBlob)
            return false;
        std::string t = TrimBlanks(out.bytes);
        if (t.empty()) {
            out.cls = ClassNull;
            return true;
        }
        // The class changes only after a successful parse, so a refused value is still tagged as
        // text with its bytes intact.
        if (!text::ParseDouble(t, out.d))
            return false;
        out.cls = ClassReal;
        return true;
    }
    if (IsTextCode(code)) {
        if (cls == ClassInteger)
            out.bytes = std::to_string(out.i);
        else if (cls == ClassReal)
            out.bytes = text::FormatShortest(out.d);
        else
            return true;
        out.cls = ClassText;
        return true;
    }
    return true;
}

bool ValueAsText(const Value& v, std::string& gbk)
{
    gbk.clear();
    switch (v.cls) {
    case ClassInteger: {
        // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the buffer
        // always suffices.
        char digits[24];
        gbk.assign(digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, v.i).ptr - digits));
        return true;
    }
    case ClassReal:
        gbk = text::FormatShortest(v.d);
        return true;
    case ClassText:
        if (text::Utf8ToGbk(v.bytes, gbk))
            return true;
        gbk.clear();
        return false;
    case ClassBlob:
        gbk = v.bytes;
        return true;
    default:
        return true;
    }
}

std::string DescribeStoredValue(const Value& v)
{
    switch (v.cls) {
    case ClassText: {
        std::string gbk;
        return text::Utf8ToGbk(v.bytes, gbk) ? gbk : text::FromUtf8Lenient(v.bytes);
    }
    case ClassReal:
        return text::FormatShortest(v.d);
    case ClassInteger:
        return std::to_string(v.i);
    case ClassNull:
        return {};
    default:
        return "(binary)";
    }
}

} // namespace db
