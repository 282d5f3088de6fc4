#include "shared/db/CsvImporter.h"

#include "platform/db/BatchInsert.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/TypeCodes.h"
#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"
#include "shared/db/CsvReader.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbFunctions.h"
#include "shared/db/DbTransaction.h"
#include "shared/db/FieldDefList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

namespace {

enum class Kind { Text, Integer, Real };

// What the importer knows of one column of the target table.
struct TableColumn
{
    std::string name;
    Kind kind = Kind::Text; // from the declared type: the table, not the caller, decides
    bool hasDefault = false; // a number column's default, for a blank field (NULL without one)
    long long intDefault = 0;
    double realDefault = 0;
    int textLength = 0; // characters a text column may hold; 0 for no limit
};

// One value of the INSERT: the CSV column it comes from and how it is written.
struct Target
{
    std::string name; // as the caller wrote it
    size_t csvIndex = 0;
    Kind kind = Kind::Text;
    const TableColumn* column = nullptr;
};

Kind KindOfCode(int code)
{
    if (db::IsIntegerCode(code))
        return Kind::Integer;
    if (db::IsRealCode(code))
        return Kind::Real;
    return Kind::Text;
}

// A number default as the engine reports it: "0", "(1)", or on a server "'-1'" (the cast
// taken off). An expression (a function's result) is no value the import can bind, and
// leaves the column without one.
void ReadDefault(std::string_view dflt, TableColumn& c)
{
    while (dflt.size() >= 2 && ((dflt.front() == '(' && dflt.back() == ')') || (dflt.front() == '\'' && dflt.back() == '\'')))
        dflt = dflt.substr(1, dflt.size() - 2);
    long long l = 0;
    double d = 0;
    if (text::ParseLong(dflt, l)) {
        c.hasDefault = true;
        c.intDefault = l;
        c.realDefault = static_cast<double>(l);
    } else if (text::ParseDouble(dflt, d)) {
        c.hasDefault = true;
        c.intDefault = static_cast<long long>(d);
        c.realDefault = d;
    }
}

// Binds what a blank field stores in its column where nothing else is asked for: the
// column's default, NULL without one, empty text in a text column.
void BindColumnDefault(db::BatchInsert& insert, int pos, const TableColumn& c)
{
    if (c.kind == Kind::Text)
        insert.BindText(pos, "");
    else if (!c.hasDefault)
        insert.BindNull(pos);
    else if (c.kind == Kind::Integer)
        insert.BindLong(pos, c.intDefault);
    else
        insert.BindDouble(pos, c.realDefault);
}

// The table's columns with their kinds and defaults; false when the table cannot be read.
bool ReadColumns(CDbConnection* pDb, const std::string& table, std::vector<TableColumn>& columns, std::string& error)
{
    columns.clear();
    db::Recordset rs(pDb->m_pConnection);
    std::string sql = "PRAGMA table_info(" + table + ")";
    if (!rs.Open(sql)) {
        error = DbErrorMessage(rs.LastError(), sql);
        return false;
    }
    std::string name, type, dflt;
    bool isNull = false;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        TableColumn c;
        if (!rs.GetText(1, c.name, isNull) || !rs.GetText(2, type, isNull) || !rs.GetText(4, dflt, isNull)) {
            error = DbErrorMessage(rs.LastError(), sql);
            return false;
        }
        c.kind = KindOfCode(db::TypeCodeFromDeclared(type));
        c.textLength = db::DeclaredTextLength(type);
        if (!isNull)
            ReadDefault(dflt, c);
        columns.push_back(std::move(c));
    }
    if (columns.empty()) {
        error = "找不到表 " + table + "。";
        return false;
    }
    return true;
}

} // namespace

namespace {

// The whole number a decimal text (as ParseDouble takes it) stands for, read from its
// digits: the nearest double cannot tell "1.0000000000000001" from 1. Null when read,
// else why not.
const char* ReadWholeDigits(std::string_view s, long long& value)
{
    size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (!s.empty() && (s[0] == '+' || s[0] == '-'))
        ++i;
    // The value is 0.<significant> times ten to the power point.
    std::string significant;
    long long point = 0; // digits of significant before the decimal point
    bool afterPoint = false;
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
        if (s[i] == '.') {
            afterPoint = true;
            continue;
        }
        if (!significant.empty() || s[i] != '0')
            significant += s[i];
        if (!afterPoint && !significant.empty())
            ++point;
        else if (afterPoint && significant.empty())
            --point;
    }
    if (i < s.size()) {
        ++i;
        const bool down = i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        long long exponent = 0;
        for (; i < s.size(); ++i)
            exponent = std::min(exponent * 10 + (s[i] - '0'), 1000000000LL); // far past any int
        point += down ? -exponent : exponent;
    }
    while (!significant.empty() && significant.back() == '0')
        significant.pop_back();
    if (significant.empty()) {
        value = 0;
        return nullptr;
    }
    if (point < static_cast<long long>(significant.size()))
        return "不是整数";
    if (point > 10)
        return "超出范围";
    long long v = 0;
    for (long long k = 0; k < point; ++k)
        v = v * 10 + (k < static_cast<long long>(significant.size()) ? significant[size_t(k)] - '0' : 0);
    value = negative ? -v : v;
    return nullptr;
}

} // namespace

const char* ReadCsvNumber(std::string_view field, bool integer, CsvNumber& number)
{
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t'))
        field.remove_prefix(1);
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t'))
        field.remove_suffix(1);
    double d = 0;
    if (!text::ParseDouble(field, d))
        return std::isfinite(text::AtofPrefix(field)) ? "不是数字" : "超出范围"; // "1e999"
    if (!integer) {
        number.real = d;
        return nullptr;
    }
    long long l = 0;
    if (const char* why = ReadWholeDigits(field, l))
        return why;
    if (l < INT32_MIN || l > INT32_MAX)
        return "超出范围";
    number.integer = l;
    return nullptr;
}

const CBlankValue* CsvBlank(const CFieldDefList* defs, std::string_view name, std::string_view field, bool number)
{
    static const CFieldDefList none;
    if (number ? field.find_first_not_of(" \t") != std::string_view::npos : !field.empty())
        return nullptr;
    return &(defs ? *defs : none).BlankOf(name);
}

std::string CsvBlankRefusal(std::string_view name)
{
    return "字段 " + std::string(name) + " 不能为空。";
}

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
        m_strError = DbErrorMessage(rs.LastError(), sql);
        return 0;
    }
    for (int i = 0; i < rs.FieldCount(); ++i)
        names.push_back(*rs.FieldName(i));
    return static_cast<int>(names.size());
}

int CCsvImporter::Import(std::string_view path, std::string_view table, const std::vector<std::string>* columns)
{
    m_nFailed = 0;
    m_strTable.assign(table);
    if (columns)
        m_arrColumns = *columns;
    else
        ReadTableColumns(m_arrColumns);
    if (!m_pConnection || !m_pConnection->m_pConnection || !m_pConnection->m_pConnection->IsOpen()) {
        m_strError = "Connection Not open!\r\n";
        return 0;
    }

    std::vector<TableColumn> tableColumns;
    if (!ReadColumns(m_pConnection, m_strTable, tableColumns, m_strError))
        return 0;

    // The values of one record: one per distinct field name (a name given twice takes the
    // later CSV column), each checked against the table's columns so that no name from a
    // file reaches the statement unchecked.
    std::map<std::string, Target> byName;
    bool numbered = false;
    for (size_t i = 0; i < m_arrColumns.size(); ++i) {
        const std::string& name = m_arrColumns[i];
        if (name.empty())
            continue;
        if (name == "#") {
            numbered = true;
            continue;
        }
        const TableColumn* column = nullptr;
        for (const TableColumn& c : tableColumns)
            if (text::EqualsNoCase(c.name, name))
                column = &c;
        if (!column) {
            m_strError = "表 " + m_strTable + " 中没有列 " + name + "。";
            return 0;
        }
        Target t;
        t.name = name;
        t.csvIndex = i;
        t.column = column;
        t.kind = column->kind;
        if (t.kind == Kind::Text && m_pFieldDefs) {
            // A text column takes a caller's number type as the caller asks (the number
            // read from the start of the field).
            int type = m_pFieldDefs->TypeOf(name);
            t.kind = IsTextType(type) ? Kind::Text : IsFloatType(type) ? Kind::Real : Kind::Integer;
        }
        byName[name] = t;
    }
    std::vector<Target> targets;
    std::vector<std::string> columnNames;
    std::string names, marks;
    for (auto& [name, t] : byName) {
        targets.push_back(t);
        columnNames.push_back(name);
        names += (names.empty() ? "" : ",") + name;
        marks += marks.empty() ? "?" : ",?";
    }
    if (numbered) {
        columnNames.push_back("Keyid");
        names += (names.empty() ? "" : ",") + std::string("Keyid");
        marks += marks.empty() ? "?" : ",?";
    }
    if (names.empty()) {
        m_strError = "没有要导入的列。";
        return 0;
    }
    const std::string insertSql = "insert into " + m_strTable + "(" + names + ") values (" + marks + ")";

    CCsvReader reader;
    if (!reader.Open(path)) {
        m_strError = "打开源文件失败!";
        return 0;
    }
    std::vector<std::string> fields;
    reader.ReadRecord(fields); // the header line
    if (reader.EndedInOpenQuote()) {
        m_strError = reader.Refusal(); // the whole file went into the heading
        return 0;
    }

    // The write lock is taken before the first record: when another desk holds it past the
    // busy time-out, nothing is inserted and the user is told.
    CDbTransaction trans(m_pConnection);
    if (!trans.IsActive()) {
        m_strError = "导入没有开始，没有导入任何记录：" + DbErrorMessage(m_pConnection->m_strError, "begin transaction");
        return 0;
    }
    int nextKey = 0;
    if (numbered) {
        // Read inside the write transaction, so a second desk importing at the same time
        // waits for this import and then numbers after it.
        int maxKey = GetMaxKeyId(m_pConnection, m_strTable);
        if (maxKey < 0) {
            m_strError = DbErrorMessage(m_pConnection->m_strError, " select max(keyid) as maxid from " + m_strTable + " ");
            return 0;
        }
        nextKey = maxKey + 1;
    }
    // Checked records are written in batches where the engine streams rows (see BatchInsert):
    // a record the engine refuses is known when its batch is written.
    db::BatchInsert insert(m_pConnection->m_pConnection);
    if (!insert.Prepare(insertSql, m_strTable, columnNames)) {
        m_strError = DbErrorMessage(insert.LastError(), insertSql, m_pFieldDefs);
        return 0;
    }
    // Only the record the message names is explained (and traced with the statement), so a
    // file of many refused records costs no more than one.
    auto refusal = [&](long long at, const std::string& why) {
        return "第 " + std::to_string(at) + " 条记录没有导入：" + DbErrorMessage(why, insertSql, m_pFieldDefs);
    };
    long long lastFailed = 0; // the record m_strError names: the last in the file
    std::string lastWhy;
    auto failed = [&](long long at, const std::string& why) {
        ++m_nFailed;
        if (at > lastFailed) {
            lastFailed = at;
            lastWhy = why;
        }
    };
    // The engine's refusals so far. False when one came with the whole transaction rolled
    // back (disk full, I/O error, a lost link), which takes the earlier records with it.
    db::Connection* engine = m_pConnection->m_pConnection.get();
    auto engineRefusals = [&] {
        std::vector<db::BatchInsert::Refusal> refused = insert.TakeRefusals();
        for (const db::BatchInsert::Refusal& r : refused)
            failed(r.tag, r.error);
        if (refused.empty() || engine->InTransaction())
            return true;
        m_strError = refusal(refused.back().tag, refused.back().error) + "\r\n导入中止，没有导入任何记录。";
        return false;
    };

    int record = 0;
    std::string value;
    while (reader.ReadRecord(fields) > 0) {
        ++record;
        std::string failure = reader.Refusal();
        int pos = 1;
        for (const Target& t : targets) {
            if (!failure.empty())
                break;
            value.clear();
            if (t.csvIndex < fields.size())
                value = fields[t.csvIndex];
            if (value.empty() && m_pFieldDefs) {
                const char* def = m_pFieldDefs->DefaultOf(t.name);
                if (def)
                    value = def;
            }
            if (const CBlankValue* blank = CsvBlank(m_pFieldDefs, t.name, value, t.kind != Kind::Text)) {
                if (blank->kind == CBlankValue::Refused) {
                    failure = CsvBlankRefusal(t.name);
                    break;
                }
                if (blank->kind != CBlankValue::Text) {
                    if (blank->kind == CBlankValue::Null)
                        insert.BindNull(pos++);
                    else
                        BindColumnDefault(insert, pos++, *t.column);
                    continue;
                }
                value = blank->text; // read below as if typed
            }
            const char* why = nullptr;
            CsvNumber number;
            if (t.kind == Kind::Text) {
                if (!insert.BindText(pos, value))
                    why = "含有无法识别的字符";
                else if (value.size() > static_cast<size_t>(t.column->textLength) && t.column->textLength > 0) {
                    std::string utf8, tooLong;
                    if (text::GbkToUtf8(value, utf8))
                        tooLong = db::TextTooLong(t.name, t.column->textLength, utf8);
                    if (!tooLong.empty()) {
                        failure = tooLong;
                        break;
                    }
                }
            } else if (!(why = ReadCsvNumber(value, t.kind == Kind::Integer, number))) {
                if (t.kind == Kind::Integer)
                    insert.BindLong(pos, number.integer);
                else
                    insert.BindDouble(pos, number.real);
            }
            if (why) {
                failure = "字段 " + t.name + " 的值 \"" + value + "\" " + why + "。";
                break;
            }
            ++pos;
        }
        if (numbered)
            insert.BindLong(pos, nextKey++); // used up even when the record fails
        if (failure.empty())
            insert.Add(record);
        else
            failed(record, failure);
        if (!engineRefusals())
            return 0;
    }
    insert.Flush();
    if (!engineRefusals())
        return 0;
    if (!trans.Commit()) {
        m_strError = "导入没有完成，没有导入任何记录：" + DbErrorMessage(m_pConnection->m_strError, "commit");
        return 0;
    }
    if (lastFailed > 0)
        m_strError = refusal(lastFailed, lastWhy);
    return static_cast<int>(insert.Stored());
}
