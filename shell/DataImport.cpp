#include "shell/DataImport.h"

#include "platform/win/Wnd.h"
#include "shared/db/CsvImporter.h"
#include "shared/db/CsvReader.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/FieldDefList.h"
#include "shell/DataDefinition.h"
#include "shell/PopupProgress.h"

#include <algorithm>

namespace {

// File positions as bar positions: a file over the int range is counted in KiB.
int BarPosition(long long bytes, long long length)
{
    return int(length > INT_MAX ? bytes / 1024 : bytes);
}

} // namespace

CDataImport::CDataImport(std::string path, std::string table, const CFieldDefList* targets, std::vector<Column> columns,
                         std::shared_ptr<db::Connection> engine)
    : m_strPath(std::move(path))
    , m_strSourceSql("select * from " + table + " where 1=0")
    , m_pTargets(targets)
    , m_columns(std::move(columns))
    , m_pEngine(std::move(engine))
{
}

void CDataImport::Read(CWnd* owner, Pass& pass)
{
    CCsvReader reader;
    if (!reader.Open(m_strPath)) {
        pass.aborted = "打开源文件失败!";
        return;
    }
    std::vector<std::string> fields;
    if (reader.ReadRecord(fields) == 0) {
        pass.aborted = "读取字段名失败";
        return;
    }
    if (reader.EndedInOpenQuote()) {
        pass.aborted = "读取字段名失败\r\n" + reader.Refusal(); // the whole file went into the heading
        return;
    }
    CDbRecordset rs;
    rs.m_pConnection = m_pEngine;
    if (!rs.Open(m_strSourceSql)) {
        pass.aborted = DbErrorMessage(rs.m_strError, m_strSourceSql) + "\r\n";
        return;
    }
    if (!m_pEngine || !m_pEngine->BeginTrans()) {
        pass.aborted = m_pEngine ? DbErrorMessage(m_pEngine->LastError(), "begin transaction")
                                 : std::string("Connection Not open!\r\n");
        return;
    }
    pass.opened = true;

    const long long length = reader.GetLength();
    CPopupProgress progress(owner, "正在导入数据", FALSE);
    progress.SetRange(0, BarPosition(length, length), 1);
    progress.BeginModal("正在导入数据", FALSE);
    const std::weak_ptr<bool> alive = owner->AliveToken();
    long long record = 0;
    auto skip = pass.skip.begin();
    while (reader.ReadRecord(fields) > 0) {
        if (++record >= pass.stopAt)
            break;
        progress.SetPos(BarPosition(reader.GetPosition(), length));
        progress.PumpMessages(TRUE);
        if (alive.expired() || !owner->GetSafeHwnd() || progress.m_bCancelled) {
            pass.stopped = true;
            break;
        }
        pass.read = record;
        skip = std::lower_bound(skip, pass.skip.end(), record);
        if (skip != pass.skip.end() && *skip == record)
            continue;
        // A failure that ended the whole transaction (a lost link) took the records done
        // with it; what follows must not be stored on its own, one commit at a time.
        if (!m_pEngine->InTransaction() || !m_pEngine->BeginTrans()) {
            pass.aborted = m_pEngine->LastError();
            break;
        }
        std::string failure = reader.Refusal();
        if (failure.empty() && ReadRecord(fields, rs, failure)) {
            m_pEngine->CommitTrans();
            ++pass.imported;
            continue;
        }
        m_pEngine->RollbackTrans();
        pass.failures.push_back({ record, DbErrorMessage(failure.empty() ? rs.m_strError : failure, m_strSourceSql, m_pTargets),
                                  reader.EndedInOpenQuote() });
    }
    rs.Close();
    if (!pass.aborted.empty())
        Rollback();
    if (!alive.expired() && owner->GetSafeHwnd())
        progress.DestroyWindow();
}

// Adds the record through the record set; false with `failure` set, or the record set's
// error when the database refused it.
bool CDataImport::ReadRecord(const std::vector<std::string>& fields, CDbRecordset& rs, std::string& failure)
{
    if (rs.AddNew() != 1)
        return false;
    for (const Column& c : m_columns) {
        std::string value = c.column < fields.size() ? fields[c.column] : std::string();
        const bool isText = datadef::IsTextType(c.type);
        if (const CBlankValue* blank = CsvBlank(m_pTargets, c.name, value, !isText)) {
            if (blank->kind == CBlankValue::Refused) {
                failure = CsvBlankRefusal(c.name);
                return false;
            }
            if (blank->kind == CBlankValue::Null) {
                if (rs.SetFieldNull(c.name) != 1)
                    return false;
                continue;
            }
            if (blank->kind == CBlankValue::ColumnDefault) {
                // A number column left out of the insert takes the table's own default
                // (an empty numeric key is numbered by the table), never a 0 nobody wrote.
                if (isText && rs.SetFieldString(c.name, "") != 1)
                    return false;
                continue;
            }
            value = blank->text; // read below as if typed
        }
        CsvNumber number;
        bool ok = true;
        if (isText) {
            ok = rs.SetFieldString(c.name, value) == 1;
        } else if (const char* why = ReadCsvNumber(value, !datadef::IsFloatType(c.type), number)) {
            failure = "字段 " + c.name + " 的值 \"" + value + "\" " + why + "。";
            return false;
        } else if (datadef::IsFloatType(c.type)) {
            ok = rs.SetFieldDouble(c.name, number.real) == 1;
        } else {
            ok = rs.SetFieldLong(c.name, static_cast<int>(number.integer)) == 1;
        }
        if (!ok)
            return false;
    }
    return rs.Update() == 1;
}

bool CDataImport::Commit(Pass& pass)
{
    if (pass.aborted.empty() && m_pEngine->CommitTrans())
        return true;
    if (pass.aborted.empty())
        pass.aborted = m_pEngine->LastError();
    Rollback(); // a refused commit leaves it open, holding the rows
    return false;
}

void CDataImport::Rollback()
{
    if (m_pEngine && m_pEngine->InTransaction())
        m_pEngine->RollbackTrans();
}
