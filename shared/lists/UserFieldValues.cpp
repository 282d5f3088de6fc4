/*
 * Sorts type codes into whole numbers, decimals and text, and lets the checks for blanks, values
 * and defaults branch on that. Text is whatever is not 3, 4 or 5, so an unknown code is handled as
 * text and its values are not parsed as numbers.
 */
#include "shared/lists/UserFieldValues.h"

#include "platform/db/TypeCodes.h"
#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"
#include "shared/views/BoxReaders.h"

namespace userfields {

bool IsWholeNumberType(int dataType) { return dataType == 3; }

bool IsDecimalType(int dataType) { return dataType == 4 || dataType == 5; }

bool IsTextType(int dataType) { return !IsWholeNumberType(dataType) && !IsDecimalType(dataType); }

bool IsBlank(int dataType, std::string_view text)
{
    if (IsTextType(dataType))
        return text.empty();
    // The blanks the number readers drop around a number.
    return text.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
}

CBlankValue WhenBlank(bool mayBeEmpty, const std::string& defaultValue)
{
    // Tested first, so a field that may be empty is stored as NULL even when it has a default.
    if (mayBeEmpty)
        return { CBlankValue::Null, {} };
    if (!defaultValue.empty())
        return { CBlankValue::Text, defaultValue };
    return { CBlankValue::Refused, {} };
}

bool MayBeEmpty(const char* nullable)
{
    return !nullable || !*nullable || text::AtoiPrefix(nullable) != 0;
}

const char* ValueRefusal(int dataType, std::string_view text)
{
    // The parsed numbers are thrown away; only whether the reader takes the text counts. A text
    // type passes both tests.
    int whole = 0;
    double number = 0;
    if (IsWholeNumberType(dataType) && !text::ReadWholeNumber(text, whole))
        return kNotWholeNumber;
    if (IsDecimalType(dataType) && !text::ReadNumber(text, number))
        return kNotNumber;
    return nullptr;
}

std::string DefaultRefusal(const std::string& label, int dataType, const std::string& value, int textLimit)
{
    // The limit is applied to the value after its conversion to UTF-8; number types ignore
    // textLimit.
    if (IsTextType(dataType))
        return db::TextTooLong(label + " 的缺省值", textLimit, text::ToUtf8Lenient(value));
    const char* why = ValueRefusal(dataType, value);
    return why ? "字段 " + label + " 的缺省值 \"" + value + "\" " + why : std::string();
}

} // namespace userfields
