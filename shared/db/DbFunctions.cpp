#include "shared/db/DbFunctions.h"

#include "platform/db/Connection.h"
#include "platform/db/DataLink.h"
#include "platform/db/Recordset.h"
#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbRecordset.h"

namespace {

// How long a stored choice-list query may run on a server before it is cancelled.
constexpr int kChoiceQueryTimeoutMs = 5000;

} // namespace

int GetMaxKeyId(CDbConnection* pDb, std::string_view table)
{
    if (!pDb)
        return -1;
    // Inside a transaction the key read here stays free until the caller has used it:
    // another desk's insert into the table waits for the transaction to end.
    if (pDb->m_pConnection && pDb->m_pConnection->InTransaction() &&
        !pDb->m_pConnection->LockTableForKeys(text::ToUtf8Lenient(table))) {
        pDb->m_strError = pDb->m_pConnection->LastError();
        return -1;
    }
    CDbRecordset rs(pDb);
    std::string sql = " select max(keyid) as maxid from ";
    sql.append(table);
    sql += " ";
    if (!rs.Open(sql)) {
        pDb->m_strError = rs.m_strError;
        return -1;
    }
    int result = 0;
    if (!rs.IsEOF()) {
        const char* text = rs.GetFieldString("maxid");
        if (text && *text)
            result = text::AtoiPrefix(text);
    }
    rs.Close();
    return result;
}

int QueryFirstColumn(CDbConnection* pDb, std::string_view sql, std::vector<std::string>& out)
{
    out.clear();
    if (!pDb || !pDb->m_pConnection)
        return -1;
    // A stored query may call anything that only reads (a sleep on a server): it gets a
    // bounded time, so a choice list never holds the desk.
    struct Bounded
    {
        db::Connection& c;
        explicit Bounded(db::Connection& conn) : c(conn) { c.SetStatementTimeout(kChoiceQueryTimeoutMs); }
        ~Bounded() { c.SetStatementTimeout(0); }
    } bounded(*pDb->m_pConnection);
    db::Recordset rs(pDb->m_pConnection);
    if (!rs.Open(sql, true)) {
        pDb->m_strError = rs.LastError();
        return -1;
    }
    std::string value;
    bool isNull = false;
    while (!rs.IsEOF()) {
        value.clear();
        if (rs.FieldCount() > 0 && !rs.GetText(0, value, isNull)) {
            pDb->m_strError = rs.LastError();
            out.clear();
            return -1;
        }
        out.push_back(value);
        if (!rs.MoveNext()) {
            pDb->m_strError = rs.LastError();
            out.clear();
            return -1;
        }
    }
    return static_cast<int>(out.size());
}

int QueryFirstColumn(CDbConnection* pDb, std::string_view sql, std::string& out)
{
    out.clear();
    std::vector<std::string> values;
    int rows = QueryFirstColumn(pDb, sql, values);
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ';';
        out += values[i];
    }
    return rows;
}

bool IsTextType(int type)
{
    switch (type) {
    case 8:
    case 128:
    case 129:
    case 130:
    case 200:
    case 201:
    case 202:
    case 203:
    case 204:
    case 205:
        return true;
    default:
        return false;
    }
}

bool IsFloatType(int type)
{
    return type == 4 || type == 5;
}

int PromptDataLink(std::string& connectionString)
{
    return db::PromptDataSource(connectionString) ? 1 : 0;
}
