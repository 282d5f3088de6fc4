/*
 * Collects new values as finished SQL text and writes them into an update statement, followed by
 * the conditions in the order they were added. Texts are kept unquoted as well, for the length
 * check that Build makes first. The set list follows the map's order of field names, not the order
 * of the calls.
 */
#include "shared/db/SqlUpdate.h"

#include "shared/db/SqlText.h"
#include "shared/db/TextLimits.h"

void CSqlUpdate::SetString(std::string_view field, std::string_view text)
{
    m_values[std::string(field)] = QuoteSqlText(text);
    m_texts[std::string(field)] = std::string(text);
}

void CSqlUpdate::SetLong(std::string_view field, int value)
{
    m_texts.erase(std::string(field));
    m_values[std::string(field)] = std::to_string(value);
}

void CSqlUpdate::SetDouble(std::string_view field, double value)
{
    m_texts.erase(std::string(field));
    std::string literal = SqlDoubleLiteral(value);
    if (literal.empty())
        m_strError = NotFiniteError(field, value);
    m_values[std::string(field)] = literal;
}

void CSqlUpdate::SetNull(std::string_view field)
{
    // NULL has no length to check, so a text set earlier for this field is dropped.
    m_texts.erase(std::string(field));
    m_values[std::string(field)] = "NULL";
}

const char* CSqlUpdate::Build(CDbConnection* pDb)
{
    if (m_values.empty() || !m_strError.empty())
        return nullptr;
    if (std::string tooLong = CheckTextLengths(pDb, m_strTable, m_texts); !tooLong.empty()) {
        m_strError = std::move(tooLong);
        return nullptr;
    }
    std::string sql = "update " + m_strTable + " set ";
    for (const auto& [name, value] : m_values)
        sql += name + " =" + value + ",";
    // Removes the comma after the last value: "A =1,B =NULL," becomes "A =1,B =NULL". Commas
    // inside a text are kept, since its literal ends in a quote.
    while (!sql.empty() && sql.back() == ',')
        sql.pop_back();
    // The first condition opens the where clause and later ones are joined with "and", so a row
    // must meet them all.
    for (size_t i = 0; i < m_arrConditions.size(); ++i)
        sql += (i == 0 ? " where " : " and ") + m_arrConditions[i];
    m_strSql = std::move(sql);
    return m_strSql.c_str();
}
