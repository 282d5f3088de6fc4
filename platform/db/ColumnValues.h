#pragma once
// Converting a stored value to what a column of a given type code holds, shared by every
// engine's column-type change, and a value's text as the program reads it.

#include "platform/db/Engine.h"

#include <string>

namespace db {

// Converts the value in place to the kind the code names: integers, reals or text; empty
// text in a number column becomes NULL. False when a non-empty value cannot be held.
bool ConvertForColumn(Value& value, int code);

// The value as the program reads it in GBK (NULL gives empty text, numbers their plain
// form, a blob its bytes); false when stored text does not convert to GBK.
bool ValueAsText(const Value& value, std::string& gbk);

// The value as the user reads it in a message, in GBK.
std::string DescribeStoredValue(const Value& value);

} // namespace db
