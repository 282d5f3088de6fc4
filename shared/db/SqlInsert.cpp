/*
 * Collects field values as finished SQL text and joins them into an insert statement. Texts are
 * also kept unquoted, because Build checks their lengths against the table's columns before it
 * joins anything. Setting a field again replaces its earlier value.
 */
#include "shared/db/SqlInsert.h"

#include "shared/db/SqlText.h"
#include "shared/db/TextLimits.h"

void CSqlInsert::SetString(std::string_view field, std::string_view text)
{
    m_values[std::string(field)] = QuoteSqlText(text);
    m_texts[std::string(field)] = std::string(text);
}

void CSqlInsert::SetLong(std::string_view field, int value)
{
    // A field set as text before must leave m_texts, or Build would check the length of a value no
    // longer written.
    m_texts.erase(std::string(field));
    m_values[std::string(field)] = std::to_string(value);
}

void CSqlInsert::SetDouble(std::string_view field, double value)
{
    m_texts.erase(std::string(field));
    std::string literal = SqlDoubleLiteral(value);
    if (literal.empty())
        m_strError = NotFiniteError(field, value);
    m_values[std::string(field)] = literal;
}

const char* CSqlInsert::Build(CDbConnection* pDb)
{
    // A refused double sits in m_values as an empty literal, so Build has to stop here before
    // joining it.
    if (m_values.empty() || !m_strError.empty())
        return nullptr;
    if (std::string tooLong = CheckTextLengths(pDb, m_strTable, m_texts); !tooLong.empty()) {
        m_strError = std::move(tooLong);
        return nullptr;
    }
    std::string names, values;
    for (const auto& [name, value] : m_values) {
        if (!names.empty()) {
            names += ',';
            values += ',';
        }
        names += name;
        values += value;
    }
    m_strSql = "insert into " + m_strTable + "(" + names + ") values (" + values + ")";
    return m_strSql.c_str();
}
