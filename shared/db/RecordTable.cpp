/*
 * Copies a query's rows into one flat list of texts with the column names beside it, then serves
 * them through a cursor. Load fills the lists, MoveNext steps the cursor, and the getters read the
 * row it stands on. Access by name goes through FindField to a column index, and GetValueAt does
 * the range checks for both ways in.
 */
#include "shared/db/RecordTable.h"

#include "platform/db/Recordset.h"
#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"

int CRecordTable::Load(std::string_view sql)
{
    m_strSql.assign(sql);
    db::Recordset rs(m_pConnection);
    if (!rs.Open(sql)) {
        m_strError = rs.LastError();
        return 0;
    }
    // Read into fresh lists first: a failure halfway leaves the previous contents.
    std::vector<std::string> names, values;
    for (int i = 0; i < rs.FieldCount(); ++i)
        names.push_back(*rs.FieldName(i));
    int count = 0;
    std::string value;
    bool isNull = false;
    while (!rs.IsEOF() && !names.empty()) {
        for (int i = 0; i < rs.FieldCount(); ++i) {
            if (!rs.GetText(i, value, isNull)) {
                m_strError = rs.LastError();
                return 0;
            }
            values.push_back(value);
        }
        ++count;
        // Tested before MoveNext, so with a limit of 50 the loop ends on the fiftieth row without
        // asking for another.
        if (m_nRowLimit > 0 && count >= m_nRowLimit)
            break;
        if (!rs.MoveNext()) {
            m_strError = rs.LastError();
            return 0;
        }
    }
    // Both lists are replaced after the last read has succeeded; 12 values under 4 names then make
    // 3 rows.
    m_arrNames = std::move(names);
    m_arrValues = std::move(values);
    // A result without columns has no rows.
    m_nRows = m_arrNames.empty() ? 0 : static_cast<int>(m_arrValues.size() / m_arrNames.size());
    return 1;
}

void CRecordTable::Clear()
{
    m_arrValues.clear();
    m_arrNames.clear();
    m_nCursor = 0;
    m_nRows = 0;
}

int CRecordTable::FindField(std::string_view name) const
{
    for (size_t i = 0; i < m_arrNames.size(); ++i)
        if (text::EqualsNoCase(m_arrNames[i], name))
            return static_cast<int>(i);
    return -1;
}

const char* CRecordTable::GetValueAt(int column) const
{
    int columns = static_cast<int>(m_arrNames.size());
    if (columns == 0 || m_nCursor >= m_nRows || column < 0 || column >= columns)
        return nullptr;
    // With 4 columns, row 2 and column 1 give 2 * 4 + 1 = 9, counting from 0.
    size_t index = static_cast<size_t>(m_nCursor) * static_cast<size_t>(columns) + static_cast<size_t>(column);
    return index < m_arrValues.size() ? m_arrValues[index].c_str() : nullptr;
}

const char* CRecordTable::GetValue(std::string_view name) const
{
    // An unknown name arrives as -1, which GetValueAt answers with null.
    return GetValueAt(FindField(name));
}

int CRecordTable::GetInt(std::string_view name) const
{
    const char* value = GetValue(name);
    // 0 also stands for an unknown column or a cursor past the last row.
    return value ? text::AtoiPrefix(value) : 0;
}

int CRecordTable::MoveNext()
{
    // The cursor stops at m_nRows, one past the last row, where IsEOF is true. The result is the
    // new position, not a success flag.
    if (m_nCursor < m_nRows)
        ++m_nCursor;
    return m_nCursor;
}
