#pragma once
// Column type codes in the ADO numbering the system's code reasons in (text 202, long 3,
// double 5 ...), derived from the declared type of an SQLite column or, for an expression
// column without one, from the class of its value.

#include <string>
#include <string_view>

namespace db {

// Value classes of the engine, in SQLite's numbering (1 integer ... 5 null).
enum ValueClass { ClassInteger = 1, ClassReal = 2, ClassText = 3, ClassBlob = 4, ClassNull = 5 };

// The code for a declared type such as "VARCHAR(100)", " Integer", "DOUBLE"; 0 when the
// declaration is empty (the caller then asks TypeCodeFromValue).
int TypeCodeFromDeclared(std::string_view declared);
int TypeCodeFromValue(int valueClass);

// What a column of that code may hold; decides how values set through a record set are
// converted or refused.
bool IsIntegerCode(int code);
bool IsRealCode(int code);
bool IsTextCode(int code);

// The most characters a text column declared so may hold ("VARCHAR(100)", "TEXT(50)",
// "CHAR(2)"); 0 when the declaration sets no length (memo, a number, no declaration).
// Neither engine enforces it, so the layer does on every write.
int DeclaredTextLength(std::string_view declared);

// Characters, not bytes, of a UTF-8 text.
size_t Utf8Length(std::string_view utf8);

// The refusal of a text longer than its column, naming the field and its length; empty
// when the text fits (length 0: unbounded).
std::string TextTooLong(std::string_view field, int length, std::string_view utf8);

// A declared type by the name the program's dialogs give it: 整数, 浮点数, 日期 or 文字. GBK.
const char* TypeKindName(std::string_view declared);

// The refusal of a column type change that a stored value cannot follow, naming the field
// and the new type by its kind (TypeKindName); stored: the value as the user would read it.
// GBK.
std::string ValueNotConvertible(std::string_view field, std::string_view stored, std::string_view declared);

} // namespace db
