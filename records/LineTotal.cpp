#include "records/LineTotal.h"

#include "platform/text/Numbers.h"

std::string LineTotal(const std::string& price, const std::string& quantity, const std::string& carriage)
{
    return text::FormatFixed(
        text::AtofPrefix(carriage) + text::AtoiPrefix(quantity) * text::AtofPrefix(price), 2);
}
