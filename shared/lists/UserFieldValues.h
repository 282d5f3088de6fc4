#pragma once
// What a user-defined field holds, by its type code (3 whole number, 4 or 5 decimal, any
// other text). The record form's boxes and the definition editor's defaults read values
// with the same number readers, so a default the editor takes is one the form takes too.

#include "shared/db/FieldDefList.h"

#include <string>
#include <string_view>

namespace userfields {

bool IsWholeNumberType(int dataType);
bool IsDecimalType(int dataType);
bool IsTextType(int dataType);
// A field left empty: no text at all, or in a number field nothing but blanks.
bool IsBlank(int dataType, std::string_view text);
// What a blank field is stored as, in a record form and in an import alike: nothing (NULL)
// where it may be empty, never a 0 nobody typed; where it may not, its default (one its type
// takes), or refused when it has none.
CBlankValue WhenBlank(bool mayBeEmpty, const std::string& defaultValue);
// A definition's Nullable as stored: only 0 makes the field required; a NULL or empty value
// may be empty, as the definition editor shows it.
bool MayBeEmpty(const char* nullable);
// Why the field cannot hold the text (the number boxes' own wording), or null when it can.
const char* ValueRefusal(int dataType, std::string_view text);
// The refusal of a default the field cannot hold, naming the field by its label; empty when
// it can (an empty default always can). textLimit: the characters a text field's column
// holds (0: no limit).
std::string DefaultRefusal(const std::string& label, int dataType, const std::string& value, int textLimit);

} // namespace userfields
