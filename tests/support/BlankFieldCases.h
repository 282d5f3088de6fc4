#pragma once
// A blank cell of a user-defined field in an import is stored as the record form stores an
// emptied box: nothing where the field may be empty, its default where it may not, and the
// record refused, naming the field, when it has none. One field per case: may be empty x
// has a default x type; the importers' tests define them on their table and check each.

#include "shared/db/DbConnection.h"
#include "shared/db/DbRecordset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace blankfields {

struct Case
{
    const char* field;
    const char* caption;
    int dataType; // 3 整数, 5 浮点数, 200 文字
    int nullable;
    const char* defaultValue;
    const char* blank; // what a blank cell stores ("NULL": nothing); null: the record is refused
    const char* typed; // a value typed into the cell, stored as written
};

inline const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        { "d1", "整数可空", 3, 1, "", "NULL", "12" },
        { "d2", "整数可空有缺省", 3, 1, "7", "NULL", "-3" },
        { "d3", "整数必填有缺省", 3, 0, "5", "5", "8" },
        { "d4", "整数必填", 3, 0, "", nullptr, "9" },
        { "d5", "小数可空", 5, 1, "", "NULL", "0.25" },
        { "d6", "小数可空有缺省", 5, 1, "1.5", "NULL", "3" },
        { "d7", "小数必填有缺省", 5, 0, "2.5", "2.5", "4.75" },
        { "d8", "小数必填", 5, 0, "", nullptr, "6.5" },
        { "d9", "文字可空", 200, 1, "", "NULL", "甲" },
        { "d10", "文字可空有缺省", 200, 1, "乙", "NULL", "丙" },
        { "d11", "文字必填有缺省", 200, 0, "丁", "丁", "戊" },
        { "d12", "文字必填", 200, 0, "", nullptr, "己" },
    };
    return cases;
}

// Adds each case's column to the table and its definition, as the definition editor does.
inline void Define(CDbConnection& db, const std::string& table)
{
    for (const Case& c : Cases()) {
        const char* type = c.dataType == 3 ? "Integer" : c.dataType == 5 ? "Double" : "VARCHAR(100)";
        for (const std::string& sql :
             { "alter table " + table + " add " + c.field + " " + type,
               "insert into CustomizeField (TableName, FieldName, Caption, DataType, Nullable, DefaultValue) values ('" +
                   table + "', '" + c.field + "', '" + c.caption + "', " + std::to_string(c.dataType) + ", " +
                   std::to_string(c.nullable) + ", '" + c.defaultValue + "')" })
            ASSERT_EQ(db.Execute(sql), 1) << sql << ": " << db.m_strError;
    }
}

// A CSV file: the header `fixedHeader` and every case's caption, then per row its fixed
// part and per case its typed value, or a blank cell where the row's second part says ("*"
// every case a blank cell does not refuse, "-" none, else the one field left blank).
inline std::string Csv(const std::string& fixedHeader, const std::vector<std::pair<std::string, std::string>>& rows)
{
    std::string csv = fixedHeader;
    for (const Case& c : Cases())
        csv += std::string(",") + c.caption;
    csv += "\r\n";
    for (const auto& [fixed, blankAt] : rows) {
        csv += fixed;
        for (const Case& c : Cases()) {
            const bool blank = blankAt == "*" ? c.blank != nullptr : blankAt == c.field;
            csv += "," + std::string(blank ? "" : c.typed);
        }
        csv += "\r\n";
    }
    return csv;
}

// The rows an import test reads: a record of blank cells (the refused ones typed), one typed
// whole, then one per refused field with that cell alone blank, given their fixed parts.
inline std::vector<std::pair<std::string, std::string>> Records(const std::string& blankRecord,
                                                                const std::string& typedRecord,
                                                                std::vector<std::string> refusedRecords)
{
    std::vector<std::pair<std::string, std::string>> rows = { { blankRecord, "*" }, { typedRecord, "-" } };
    size_t k = 0;
    for (const Case& c : Cases())
        if (!c.blank && k < refusedRecords.size())
            rows.emplace_back(refusedRecords[k++], c.field);
    return rows;
}

// Every case's value in the row `where` selects: "NULL", or the value as the data layer
// reads it; checked against the blank or the typed column of the cases.
inline void ExpectStored(CDbConnection& db, const std::string& table, const std::string& where, bool typed)
{
    CDbRecordset rs(&db);
    ASSERT_EQ(rs.Open("select * from " + table + " where " + where), 1) << rs.m_strError;
    ASSERT_FALSE(rs.IsEOF()) << where;
    for (const Case& c : Cases()) {
        if (!typed && !c.blank)
            continue;
        const char* value = rs.GetFieldString(c.field);
        EXPECT_EQ(value ? std::string(value) : std::string("NULL"), typed ? c.typed : c.blank)
            << c.caption << " (" << where << ")";
    }
}

// The fields a blank cell of which refuses its record.
inline std::vector<const Case*> Refused()
{
    std::vector<const Case*> refused;
    for (const Case& c : Cases())
        if (!c.blank)
            refused.push_back(&c);
    return refused;
}

} // namespace blankfields
