/*
 * Guards the way from stored text to SQL. Statements here are built by joining strings, so a table
 * name is checked character by character before it goes in, and column names are taken from the
 * database itself, for ContainsName to compare with. The functions keep no state of their own.
 */
#include "shared/lists/UserFieldNames.h"

#include "platform/db/BackupFile.h"
#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbRecordset.h"

namespace userfields {

bool IsUserFieldName(std::string_view name)
{
    return db::IsUserColumnName(name);
}

bool IsTableName(std::string_view name)
{
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

bool ReadColumnNames(CDbConnection* pDb, std::string_view table, std::vector<std::string>& names)
{
    // Cleared before the checks, so a false return leaves an empty list and not the names of an
    // earlier table.
    names.clear();
    if (!pDb || !IsTableName(table))
        return false;
    CDbRecordset rs(pDb);
    // No row is needed: the statement knows its columns before the first step.
    if (!rs.Open("select * from " + std::string(table) + " where 1=0")) {
        pDb->m_strError = rs.m_strError;
        return false;
    }
    for (int i = 0; i < rs.GetFieldCount(); ++i)
        if (const char* n = rs.GetFieldName(i))
            names.emplace_back(n);
    return true;
}

int ParseKey(std::string_view text)
{
    long long value = 0;
    // The upper limit is the largest int, so the cast below cuts nothing: "2147483648" fits a long
    // long but gives 0.
    if (!text::ParseLong(text, value) || value < 1 || value > 0x7FFFFFFF)
        return 0;
    return int(value);
}

bool ContainsName(const std::vector<std::string>& names, std::string_view name)
{
    for (const std::string& n : names)
        if (text::EqualsNoCase(n, name))
            return true;
    return false;
}

} // namespace userfields
