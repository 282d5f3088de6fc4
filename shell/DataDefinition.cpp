/*
 * Reads a table definition from an ini document and turns user input into SQL pieces that suit it.
 * ReadFields and ReadActions collect the sections whose names contain "Field" or "Action" and fill
 * in defaults for missing values. A field's data type then decides how its values enter a
 * statement: KeyLiteral and SearchCondition quote text types and write other types as bare numbers
 * rebuilt from the parsed value.
 */
#include "shell/DataDefinition.h"

#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"
#include "shared/db/SqlText.h"
#include "shared/settings/IniDocument.h"

#include <cstring>

namespace datadef {
namespace {

std::string Get(CIniDocument& doc, std::string_view section, std::string_view key)
{
    const char* value = doc.GetString(section, key);
    return value ? value : "";
}

std::string LikeText(const std::string& value)
{
    // Inside '...%...': the quotes of the value doubled, without the outer ones.
    std::string quoted = QuoteSqlText(value);
    // Relies on QuoteSqlText adding exactly one quote at each end: O'Neil becomes 'O''Neil', and
    // O''Neil is left.
    return quoted.substr(1, quoted.size() - 2);
}

} // namespace

std::vector<Field> ReadFields(CIniDocument& doc)
{
    std::vector<Field> fields;
    std::vector<std::string> sections;
    doc.GetSectionNames(sections);
    for (const std::string& section : sections) {
        if (section.find("Field") == std::string::npos)
            continue;
        Field f;
        f.section = section;
        // The number is what follows the first five characters, so "Field12" gives 12 and a bare
        // "Field" gives 0.
        f.number = section.size() > 5 ? text::AtoiPrefix(section.substr(5)) : 0;
        f.name = Get(doc, section, "Name");
        f.caption = Get(doc, section, "Caption");
        if (f.caption.empty())
            f.caption = f.name;
        f.dataType = doc.GetInt(section, "DataType");
        // Type 200 counts as text in IsTextType, so a field without a usable type has its values
        // quoted.
        if (f.dataType < 1)
            f.dataType = 200;
        // Any nonzero List turns the flag on, while Search and NotNull must be exactly 1.
        f.list = doc.GetInt(section, "List") != 0;
        f.search = doc.GetInt(section, "Search") == 1;
        f.notNull = doc.GetInt(section, "NotNull") == 1;
        f.searchType = Get(doc, section, "SearchType");
        fields.push_back(std::move(f));
    }
    return fields;
}

std::vector<Action> ReadActions(CIniDocument& doc)
{
    std::vector<Action> actions;
    std::vector<std::string> sections;
    doc.GetSectionNames(sections);
    for (const std::string& section : sections) {
        if (section.find("Action") == std::string::npos)
            continue;
        Action a;
        a.name = Get(doc, section, "Name");
        a.caption = Get(doc, section, "Caption");
        a.image = Get(doc, section, "Image");
        if (a.image.empty())
            a.image = "item.gif";
        const int id = doc.GetInt(section, "Id");
        // An explicit Id of 1 or more wins over the name; without one, a name that is not in the
        // table of ActionNameToCommandId leaves the id 0.
        a.id = id >= 1 ? unsigned(id) : ActionNameToCommandId(a.name);
        actions.push_back(std::move(a));
    }
    return actions;
}

std::string KeyName(CIniDocument& doc)
{
    std::string key = Get(doc, ".", "PrimaryKey");
    return key.empty() ? "KeyId" : key;
}

bool IsTextType(int dataType)
{
    return dataType < 1 || dataType == 8 || (dataType >= 128 && dataType <= 130) ||
           (dataType >= 200 && dataType <= 205);
}

bool IsFloatType(int dataType) { return dataType == 4 || dataType == 5; }

unsigned ActionNameToCommandId(std::string_view name)
{
    static const struct
    {
        const char* name;
        unsigned id;
    } actions[] = { { "AddData", kAddData },     { "EditData", kEditData },   { "DropData", kDropData },
                    { "SearchData", kSearchData }, { "CountData", kCountData }, { "SumData", kSumData },
                    { "PrevPage", kPrevPage },   { "NextPage", kNextPage } };
    for (const auto& a : actions)
        if (text::EqualsNoCase(name, a.name))
            return a.id;
    return 0;
}

// Merges rather than replaces: the target is not cleared, so keys that only it has remain.
void CopyDefinition(CIniDocument& source, CIniDocument& target)
{
    std::vector<std::string> sections;
    source.GetSectionNames(sections);
    for (const std::string& section : sections) {
        std::vector<std::string> keys;
        source.GetKeyNames(section, &keys);
        for (const std::string& key : keys)
            target.SetString(section, key, Get(source, section, key));
    }
}

// Cuts the value down to an optional sign, digits and one decimal point, then writes the parsed
// number back in its shortest form. "12.5kg" keeps 12.5 and "1e5" keeps only 1, as exponents are
// not read. Without a digit, as in "-", "." or text with a leading blank, the value is emptied and
// the result is false.
bool KeepNumberPrefix(std::string& value)
{
    size_t i = 0;
    if (i < value.size() && (value[i] == '-' || value[i] == '+'))
        ++i;
    size_t digits = 0;
    while (i < value.size() && value[i] >= '0' && value[i] <= '9')
        ++i, ++digits;
    if (i < value.size() && value[i] == '.') {
        ++i;
        while (i < value.size() && value[i] >= '0' && value[i] <= '9')
            ++i, ++digits;
    }
    double number = 0;
    if (digits == 0 || !text::ParseDouble(value.substr(0, i), number)) {
        value.clear();
        return false;
    }
    value = text::FormatShortest(number);
    return true;
}

// A key of a non-text type must parse as an integer and is written from the parsed number, not
// from the input. On false, literal is left untouched and must not be used.
bool KeyLiteral(const std::string& value, int dataType, std::string& literal)
{
    if (IsTextType(dataType)) {
        literal = QuoteSqlText(value);
        return true;
    }
    long long key = 0;
    if (!text::ParseLong(value, key))
        return false;
    literal = std::to_string(key);
    return true;
}

// The search type is matched without regard to case, so "StartLike" with the value ab on Name
// gives Name like 'ab%'. Apart from the two like forms only the listed operators are accepted;
// another type returns false and leaves condition as it was.
bool SearchCondition(const Field& field, const std::string& value, std::string& condition)
{
    std::string type = field.searchType;
    for (char& c : type)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    if (type == "like") {
        condition = field.name + " like '%" + LikeText(value) + "%'";
        return true;
    }
    if (type == "startlike") {
        condition = field.name + " like '" + LikeText(value) + "%'";
        return true;
    }
    static const char* const operators[] = { "=", "<>", "<", ">", "<=", ">=" };
    bool known = false;
    for (const char* op : operators)
        known = known || type == op;
    if (!known)
        return false;
    if (IsTextType(field.dataType)) {
        condition = field.name + " " + type + " " + QuoteSqlText(value);
    } else {
        std::string number = value;
        KeepNumberPrefix(number); // no number leaves the condition without one: the statement fails
        condition = field.name + " " + type + " " + number;
    }
    return true;
}

} // namespace datadef
