#pragma once
// The fields of a target table for CSV import and the mapping dialog: name, caption,
// default value and type code. The list owns its definitions.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What a blank value of a field is stored as. A fixed column takes its column's own default
// (a text column empty text); a user-defined field what the record dialogs store for it
// (userfields::WhenBlank decides).
struct CBlankValue
{
    enum Kind { ColumnDefault, Null, Text, Refused };
    Kind kind = ColumnDefault;
    std::string text; // the value stored, for Text
};

struct CFieldDef
{
    std::string m_strName;
    std::string m_strCaption;
    std::string m_strDefault; // used for empty CSV values
    int m_nType = 200;
    CBlankValue m_blank;
};

class CFieldDefList
{
public:
    CFieldDefList() = default;
    virtual ~CFieldDefList() = default;
    CFieldDefList(const CFieldDefList&) = delete;
    CFieldDefList& operator=(const CFieldDefList&) = delete;

    int Add(std::string_view name, std::string_view caption, int type);
    int GetCount() const { return static_cast<int>(m_arrDefs.size()); }
    CFieldDef* GetAt(int index) const;

    // By name or caption, without regard to case; null when none.
    const char* CaptionOf(std::string_view nameOrCaption) const;
    const char* NameOf(std::string_view nameOrCaption) const;
    // By name, without regard to case.
    int TypeOf(std::string_view name) const; // 200 when none
    const char* DefaultOf(std::string_view name) const; // null when none
    // What a blank value of the field is stored as; a column's default when none.
    const CBlankValue& BlankOf(std::string_view name) const;

private:
    const CFieldDef* FindByNameOrCaption(std::string_view key) const;
    const CFieldDef* FindByName(std::string_view name) const;

    std::vector<std::unique_ptr<CFieldDef>> m_arrDefs;
};
