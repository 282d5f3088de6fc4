#pragma once
// The definition document of a table-definition list: section "." with the list settings,
// "Field<n>" sections for the columns and "Action<n>" sections for the toolbar buttons.
// The list view, its search form and its record form all read it through these helpers.

#include <string>
#include <string_view>
#include <vector>

class CIniDocument;

namespace datadef {

// Toolbar commands of the list.
enum : unsigned {
    kAddData = 6001,
    kEditData = 6002,
    kDropData = 6003,
    kSearchData = 6004,
    kExportCsv = 6005,
    kImportCsv = 6006,
    kCountData = 6007,
    kSumData = 6008,
    kPrevPage = 6009,
    kNextPage = 6010,
};

struct Field
{
    std::string section; // "Field3"
    int number = 0; // 3: the edit of the field is 6001 + number
    std::string name;
    std::string caption; // the name when the definition gives none
    int dataType = 200; // below 1 counts as text (200)
    bool list = false;
    bool search = false;
    bool notNull = false;
    std::string searchType;
};

struct Action
{
    std::string name;
    std::string caption;
    std::string image; // under the program folder's "images\"
    unsigned id = 0;
};

// The Field sections in document order.
std::vector<Field> ReadFields(CIniDocument& doc);
std::vector<Action> ReadActions(CIniDocument& doc);
// The key field's name: [.] PrimaryKey, or "KeyId".
std::string KeyName(CIniDocument& doc);

bool IsTextType(int dataType);
bool IsFloatType(int dataType);
unsigned ActionNameToCommandId(std::string_view name);
// Copies every key of every section of source into target (keys added or overwritten).
void CopyDefinition(CIniDocument& source, CIniDocument& target);

// The leading number of a text (sign, digits, one point) written as a number: "12abc"
// gives "12", "1-2" gives "1"; false when there is none ("abc").
bool KeepNumberPrefix(std::string& value);
// A key value as it enters a statement: text keys quoted, numeric keys as parsed integers.
// False when a numeric key is not an integer.
bool KeyLiteral(const std::string& value, int dataType, std::string& literal);
// One search condition for a field and an entered value. False when the field's search
// type is not one of like, startlike, =, <>, <, >, <=, >= (the field is then skipped).
bool SearchCondition(const Field& field, const std::string& value, std::string& condition);

} // namespace datadef
