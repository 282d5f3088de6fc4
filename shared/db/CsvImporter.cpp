#include "shared/db/CsvImporter.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/text/Numbers.h"
#include "shared/db/CsvReader.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbFunctions.h"
#include "shared/db/FieldDefList.h"
#include "shared/db/SqlInsert.h"

namespace {
// Records written per transaction: large enough that the per-commit disk sync does not
// dominate, small enough that a rolled-back batch is cheap to report.
constexpr int kRecordsPerTransaction = 5000;
} // namespace

bool CCsvImporter::HasKeyColumn() const
{
    for (const std::string& c : m_arrColumns)
        if (c == "#")
            return true;
    return false;
}

int CCsvImporter::ReadTableColumns(std::vector<std::string>& names)
{
    names.clear();
    if (m_strTable.empty())
        return 0;
    if (!m_pConnection || !m_pConnection->m_pConnection) {
        m_strError = "Failed to create recordset instance.";
        return 0;
    }
    std::string sql = "select * from " + m_strTable;
    db::Recordset rs(m_pConnection->m_pConnection);
    if (!rs.Open(sql)) {
        m_strError = sql + "\r\n" + rs.LastError();
        return 0;
    }
    for (int i = 0; i < rs.FieldCount(); ++i)
        names.push_back(*rs.FieldName(i));
    return static_cast<int>(names.size());
}

int CCsvImporter::Import(std::string_view path, std::string_view table, const std::vector<std::string>* columns)
{
    m_strTable.assign(table);
    if (columns)
        m_arrColumns = *columns;
    else
        ReadTableColumns(m_arrColumns);
    if (!m_pConnection) {
        m_strError = "Connection Not open!\r\n";
        return 0;
    }

    int nextKey = 0;
    if (HasKeyColumn()) {
        int maxKey = GetMaxKeyId(m_pConnection, m_strTable);
        // Without the largest key every new key would be a guess: stop before inserting.
        if (maxKey < 0) {
            m_strError = " select max(keyid) as maxid from " + m_strTable + " \r\n" + m_pConnection->m_strError;
            return 0;
        }
        nextKey = maxKey + 1;
    }

    CCsvReader reader;
    if (!reader.Open(path)) {
        m_strError = "打开源文件失败!";
        return 0;
    }
    std::vector<std::string> fields;
    reader.ReadRecord(fields); // the header line

    db::Connection* engine = m_pConnection->m_pConnection.get();
    bool inTrans = false;
    int inBatch = 0; // records inserted since the batch began
    auto begin = [&] {
        inTrans = m_pConnection->BeginTrans() == 1;
        inBatch = 0;
    };
    begin();

    int inserted = 0;
    CSqlInsert insert;
    while (reader.ReadRecord(fields) > 0) {
        insert.m_values.clear();
        insert.SetTable(m_strTable);
        for (size_t i = 0; i < m_arrColumns.size(); ++i) {
            const std::string& name = m_arrColumns[i];
            if (name.empty())
                continue;
            if (name == "#") {
                insert.SetLong("Keyid", nextKey++);
                continue;
            }
            std::string value = i < fields.size() ? fields[i] : std::string();
            if (value.empty() && m_pFieldDefs) {
                const char* def = m_pFieldDefs->DefaultOf(name);
                if (def)
                    value = def;
            }
            int type = m_pFieldDefs ? m_pFieldDefs->TypeOf(name) : 200;
            if (IsTextType(type))
                insert.SetString(name, value);
            else if (IsFloatType(type))
                insert.SetDouble(name, text::AtofPrefix(value));
            else
                insert.SetLong(name, text::AtoiPrefix(value));
        }
        const char* sql = insert.Build();
        if (!sql) {
            m_strError = "没有要导入的列。";
            continue;
        }
        if (m_pConnection->Execute(sql, nullptr, 1)) {
            ++inserted;
            ++inBatch;
        } else {
            m_strError = std::string(sql) + "\r\n" + m_pConnection->m_strError;
            // A failure the engine answers by rolling the whole transaction back (disk
            // full, I/O error) takes the batch's earlier records with it: report them as
            // lost and stop rather than count records that are not there.
            if (inTrans && engine && !engine->InTransaction()) {
                inserted -= inBatch;
                m_strError += "\r\n";
                m_strError += "导入中止：本批 " + std::to_string(inBatch) + " 条记录已撤销。";
                return inserted;
            }
        }
        if (inTrans && inBatch >= kRecordsPerTransaction) {
            if (!m_pConnection->CommitTrans()) {
                m_strError = m_pConnection->m_strError;
                m_pConnection->RollbackTrans();
                return inserted - inBatch;
            }
            begin();
        }
    }
    if (inTrans && !m_pConnection->CommitTrans()) {
        m_strError = m_pConnection->m_strError;
        m_pConnection->RollbackTrans();
        return inserted - inBatch;
    }
    return inserted;
}
