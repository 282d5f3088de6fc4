/*
 * Reads one query's rows through an engine statement, one at a time, and writes single records
 * back to the table they came from. Opening closes the previous query, prepares the new one,
 * copies its column descriptions and steps to the first row. Step fills m_row, the getters read
 * through CurrentCell, and the setters gather converted values in m_edits through SetCell. Update
 * turns those edits into one INSERT or UPDATE with bound values, then refills m_row from the
 * table. m_mode says whether edits are pending and of which kind; moving to another row or closing
 * drops them. Text in m_row and m_edits is UTF-8.
 */
#include "platform/db/Recordset.h"

#include "platform/db/ColumnValues.h"
#include "platform/db/Connection.h"
#include "platform/db/Engine.h"
#include "platform/db/TypeCodes.h"
#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace db {

namespace {

// Also the answer when the recordset itself is not open, not only when the connection is gone.
const char kNoConnectionText[] = "连接无法用于执行此操作。在此上下文中它可能已被关闭或无效。";

std::string Trim(std::string_view s)
{
    // For " 12 " b is 1 and e is 2, so two characters are kept. All-blank text comes back empty,
    // which the getters read as 0 and SetCell stores as NULL in a number column.
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

// The paged form must show what the query shows: the same columns from the same table
// columns. (Names may differ: a column named as the table spells it comes back as typed
// through the subquery, so the names are taken from the query itself.)
bool SameColumns(const EngineStatement& a, const EngineStatement& b)
{
    int n = a.ColumnCount();
    if (n != b.ColumnCount())
        return false;
    // Compared position by position, because Start takes names from one statement and the rest of
    // each column from the other by the same index.
    for (int i = 0; i < n; ++i) {
        ResultColumn x = a.Column(i), y = b.Column(i);
        if (x.table != y.table || x.origin != y.origin || x.declaredCode != y.declaredCode)
            return false;
    }
    return true;
}

} // namespace

Recordset::Recordset(std::shared_ptr<Connection> connection)
    : m_pConnection(std::move(connection))
{
}

Recordset::~Recordset()
{
    Close();
}

bool Recordset::Fail(std::string error)
{
    // Only the message changes here, so the current row and pending edits survive a refused call.
    // Returning false lets callers report and leave in one statement.
    m_strError = std::move(error);
    return false;
}

bool Recordset::CheckConnection()
{
    if (!m_pConnection || !m_pConnection->IsOpen())
        return Fail(kNoConnectionText);
    // Checked only while open: Prepare calls this after Close, when the serial still noted belongs
    // to the previous query.
    if (m_bOpen && m_pConnection->OpenSerial() != m_nOpenSerial)
        return Fail(kNoConnectionText); // closed and opened again since this query began
    return true;
}

bool Recordset::Prepare(std::string_view sql, std::unique_ptr<EngineStatement>& stmt)
{
    // The old query goes first, so a failed open leaves the recordset closed rather than still on
    // the earlier rows.
    Close();
    if (!CheckConnection())
        return false;
    std::string utf8;
    if (!text::GbkToUtf8(sql, utf8))
        return Fail("SQL 语句含有无法识别的字符。");
    // The engine is kept along with the statement, since Update and ReadBack prepare their own
    // statements on it later.
    m_pEngine = m_pConnection->SharedEngine();
    m_nOpenSerial = m_pConnection->OpenSerial();
    stmt = m_pEngine->Prepare(utf8, m_strError);
    return stmt != nullptr;
}

bool Recordset::Open(std::string_view sql, bool requireSelect)
{
    std::unique_ptr<EngineStatement> stmt;
    if (!Prepare(sql, stmt))
        return false;
    if (requireSelect && !stmt->IsQuery())
        return Fail("这里只能执行一条只读的 SELECT 查询。");
    return Start(std::move(stmt));
}

bool Recordset::OpenPage(std::string_view sql, long long offset, long long limit)
{
    std::unique_ptr<EngineStatement> stmt;
    if (!Prepare(sql, stmt))
        return false;
    offset = std::max(0LL, offset);
    if (stmt->IsQuery()) {
        // The statement compiled alone, so as a subquery it means the same rows in the same
        // order; the outer LIMIT only tells the engine where to start and when to stop.
        std::string inner = stmt->Sql();
        // A semicolon left in place would end the statement inside the parentheses: "SELECT 1 ; "
        // is cut to "SELECT 1".
        while (!inner.empty() && (inner.back() == ';' || std::isspace(static_cast<unsigned char>(inner.back()))))
            inner.pop_back();
        // The line break after the inner query ends a trailing "--" comment, which would otherwise
        // swallow the closing parenthesis. Offset 40 and limit 20 give "LIMIT 20 OFFSET 40"; a
        // negative limit asks for no rows.
        std::string paged = "SELECT * FROM (\n" + inner + "\n) AS brindo_page LIMIT " + std::to_string(std::max(0LL, limit))
            + " OFFSET " + std::to_string(offset);
        // A paged form that does not prepare is no error for the caller: the original statement is
        // stepped instead, so its message is not kept.
        std::string ignored;
        std::unique_ptr<EngineStatement> wrapped = m_pEngine->Prepare(paged, ignored);
        if (wrapped && SameColumns(*stmt, *wrapped))
            return Start(std::move(wrapped), stmt.get());
    }
    // Start already stands on row 0, so skipping offset rows lands on row offset. The end test is
    // needed because Skip refuses to move without a current row, while an empty result is a good
    // answer here. The limit is not applied on this path; the reader stops by itself.
    return Start(std::move(stmt)) && (IsEOF() || Skip(offset));
}

bool Recordset::Start(std::unique_ptr<EngineStatement> stmt, const EngineStatement* namesFrom)
{
    int n = stmt->ColumnCount();
    m_columns.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Column& c = m_columns[static_cast<size_t>(i)];
        ResultColumn rc = stmt->Column(i);
        // Only the shown name is converted to GBK. Table and origin keep the engine's spelling,
        // because they go back into the SQL built by Update and ReadBack.
        c.name = text::FromUtf8Lenient(namesFrom ? namesFrom->Column(i).name : rc.name);
        c.table = std::move(rc.table);
        c.origin = std::move(rc.origin);
        c.declaredCode = rc.declaredCode;
        c.textLength = rc.textLength;
    }
    m_pStmt = std::move(stmt);
    m_bOpen = true;
    m_bHadRow = false;
    m_nStepped = 0;
    m_mode = Mode::None;
    // The first row is read at once, so IsEOF and IsEmpty can be asked right after opening.
    return Step();
}

void Recordset::Close()
{
    // m_strError and m_nStepped are left alone, so both can still be read after closing.
    m_pStmt.reset();
    m_columns.clear();
    m_row.clear();
    m_edits.clear();
    m_strTable.clear();
    m_mode = Mode::None;
    m_bOpen = false;
    m_bOnRow = false;
    m_bHadRow = false;
    m_pEngine.reset();
}

bool Recordset::Step()
{
    std::string error;
    StepResult r = m_pStmt->Step(error);
    if (r == StepResult::Row) {
        ++m_nStepped;
        m_pStmt->ReadRow(m_row);
        m_bOnRow = true;
        m_bHadRow = true;
        return true;
    }
    m_bOnRow = false;
    m_row.clear();
    // Reaching the end is a success without a row; callers tell it by IsEOF. m_bHadRow stays set,
    // which is how IsEmpty tells a finished set from an empty one.
    if (r == StepResult::Done)
        return true;
    return Fail(error);
}

bool Recordset::MoveNext()
{
    return Skip(1);
}

bool Recordset::Skip(long long n)
{
    if (n <= 0)
        return true;
    if (!m_bOpen)
        return Fail(kNoConnectionText);
    if (!CheckConnection())
        return false;
    // Moving onto the end succeeds, but moving on from there is an error.
    if (!m_bOnRow)
        return Fail("当前记录不存在：已经到达记录集的末尾。");
    // A pending add or change that was not written is dropped, never written implicitly.
    m_mode = Mode::None;
    m_edits.clear();
    // The first n - 1 rows are passed over unread and the last one is read by Step. From row 0,
    // Skip(5) passes over 4 rows and reads row 5, adding 5 to m_nStepped.
    if (n > 1) {
        long long moved = 0;
        std::string error;
        StepResult r = m_pStmt->SkipRows(n - 1, &moved, error);
        m_nStepped += moved;
        if (r != StepResult::Row) {
            m_bOnRow = false;
            m_row.clear();
            return r == StepResult::Done ? true : Fail(error);
        }
    }
    return Step();
}

int Recordset::FindField(std::string_view name) const
{
    // With duplicate names the first column wins.
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (text::EqualsNoCase(m_columns[i].name, name))
            return static_cast<int>(i);
    return -1;
}

const std::string* Recordset::FieldName(int index) const
{
    if (index < 0 || index >= FieldCount())
        return nullptr;
    // Points into m_columns, so it holds only until the recordset is closed or opened again.
    return &m_columns[static_cast<size_t>(index)].name;
}

int Recordset::FieldTextLength(int index) const
{
    if (index < 0 || index >= FieldCount())
        return 0;
    return m_columns[static_cast<size_t>(index)].textLength;
}

int Recordset::FieldType(int index) const
{
    if (index < 0 || index >= FieldCount())
        return -1;
    const Column& c = m_columns[static_cast<size_t>(index)];
    // A declared type wins over the value. Without one the answer follows the current row, so it
    // may differ between rows, and is 202 when there is no row.
    if (c.declaredCode)
        return c.declaredCode;
    // An expression has no declared type: its value tells.
    if (m_bOnRow && static_cast<size_t>(index) < m_row.size())
        return TypeCodeFromValue(m_row[static_cast<size_t>(index)].cls);
    return 202;
}

const Value* Recordset::CurrentCell(int index)
{
    if (!m_bOpen) {
        Fail(kNoConnectionText);
        return nullptr;
    }
    if (index < 0 || index >= FieldCount()) {
        Fail("在对应所需名称或序数的集合中，未找到项目。");
        return nullptr;
    }
    size_t i = static_cast<size_t>(index);
    // Pending values come before the stored row, so a getter sees what a setter has just put in,
    // after its conversion. The mode is tested first because m_edits is empty when nothing is
    // pending.
    if (m_mode != Mode::None && m_edits[i])
        return &*m_edits[i];
    // A record being added has no stored row: unset columns read as NULL, even if the query still
    // stands on a row. The value is static because its address is returned.
    if (m_mode == Mode::Adding) {
        static const Value kNull;
        return &kNull;
    }
    if (!m_bOnRow) {
        Fail("当前记录不存在：已经到达记录集的末尾。");
        return nullptr;
    }
    return &m_row[i];
}

bool Recordset::GetText(int index, std::string& value, bool& isNull)
{
    value.clear();
    isNull = true;
    const Value* c = CurrentCell(index);
    if (!c)
        return false;
    isNull = c->cls == ClassNull;
    if (ValueAsText(*c, value))
        return true;
    return Fail("列 " + m_columns[static_cast<size_t>(index)].name + " 的文字无法转换为本程序的编码。");
}

bool Recordset::GetLong(int index, long long& value, bool& isNull)
{
    value = 0;
    isNull = true;
    const Value* c = CurrentCell(index);
    if (!c)
        return false;
    isNull = c->cls == ClassNull;
    switch (c->cls) {
    case ClassInteger:
        value = c->i;
        return true;
    case ClassReal:
        // The bound lies just under the largest long long (about 9.223e18), so the cast below
        // cannot overflow. Rounding in the default mode takes halves to the even neighbour: 2.5
        // gives 2 and 3.5 gives 4.
        if (!std::isfinite(c->d) || std::fabs(c->d) > 9.2e18)
            return Fail("数值超出范围。");
        value = static_cast<long long>(std::nearbyint(c->d));
        return true;
    case ClassText: {
        std::string t = Trim(c->bytes);
        double d = 0;
        // Blank text counts as 0 and not as NULL: isNull is already false here.
        if (t.empty())
            return true;
        // Tried before the double, which cannot hold every integer above 2^53 and would change the
        // last digits of a long key.
        if (text::ParseLong(t, value))
            return true;
        if (text::ParseDouble(t, d) && std::fabs(d) < 9.2e18) {
            value = static_cast<long long>(std::nearbyint(d));
            return true;
        }
        return Fail("类型不匹配：文字不是数字。");
    }
    case ClassBlob:
        return Fail("类型不匹配。");
    // NULL ends here: value stays 0, isNull is true and the call succeeds.
    default:
        return true;
    }
}

bool Recordset::GetDouble(int index, double& value, bool& isNull)
{
    value = 0;
    isNull = true;
    const Value* c = CurrentCell(index);
    if (!c)
        return false;
    isNull = c->cls == ClassNull;
    switch (c->cls) {
    case ClassInteger:
        value = static_cast<double>(c->i);
        return true;
    case ClassReal:
        value = c->d;
        return true;
    case ClassText: {
        std::string t = Trim(c->bytes);
        if (t.empty() || text::ParseDouble(t, value))
            return true;
        // Clears whatever the failed parse may have left, so a failure hands back 0.
        value = 0;
        return Fail("类型不匹配：文字不是数字。");
    }
    case ClassBlob:
        return Fail("类型不匹配。");
    default:
        return true;
    }
}

bool Recordset::FindTable()
{
    m_strTable.clear();
    // Expression columns name no table and are passed over. The others must agree on one table, so
    // a join showing columns of two tables can be read but not written.
    for (const Column& c : m_columns) {
        if (c.table.empty())
            continue;
        if (m_strTable.empty())
            m_strTable = c.table;
        else if (!text::EqualsNoCase(m_strTable, c.table)) {
            m_strTable.clear();
            return Fail("这个记录集的列来自多个表，不能写入。");
        }
    }
    if (m_strTable.empty())
        return Fail("这个记录集没有可以写入的表。");
    return true;
}

bool Recordset::AddNew()
{
    if (!m_bOpen)
        return Fail(kNoConnectionText);
    if (!CheckConnection() || !FindTable())
        return false;
    // Starts with no column set, dropping any earlier pending edits. No current row is needed, so
    // a record can be added to an empty result.
    m_edits.assign(m_columns.size(), std::nullopt);
    m_mode = Mode::Adding;
    return true;
}

bool Recordset::SetCell(int index, Value cell)
{
    if (!m_bOpen)
        return Fail(kNoConnectionText);
    if (index < 0 || index >= FieldCount())
        return Fail("在对应所需名称或序数的集合中，未找到项目。");
    const Column& col = m_columns[static_cast<size_t>(index)];
    if (col.table.empty())
        return Fail("列 " + col.name + " 是计算出来的值，不能写入。");
    // The first value set on a row begins an edit; later ones join it. While adding, the mode is
    // already set and no row is required.
    if (m_mode == Mode::None) {
        if (!m_bOnRow)
            return Fail("当前记录不存在：已经到达记录集的末尾。");
        if (!FindTable())
            return false;
        m_edits.assign(m_columns.size(), std::nullopt);
        m_mode = Mode::Editing;
    }
    // The value must fit the column: a number column never receives text.
    int code = col.declaredCode;
    auto refuse = [&](const std::string& shown) {
        return Fail("值 \"" + shown + "\" 不能存入数值列 " + col.name + "。");
    };
    if (IsIntegerCode(code)) {
        if (cell.cls == ClassReal) {
            // Only whole numbers fit: 3.0 is stored as 3, while 3.5, infinities and values beyond
            // the long long range are refused.
            if (!std::isfinite(cell.d) || std::nearbyint(cell.d) != cell.d || std::fabs(cell.d) > 9.2e18)
                return refuse(text::FormatShortest(cell.d));
            cell.i = static_cast<long long>(cell.d);
            cell.cls = ClassInteger;
        } else if (cell.cls == ClassText) {
            std::string t = Trim(cell.bytes);
            double d = 0;
            // Blank text clears a number column to NULL instead of storing 0.
            if (t.empty()) {
                cell.cls = ClassNull;
            } else if (text::ParseLong(t, cell.i)) {
                cell.cls = ClassInteger;
            } else if (text::ParseDouble(t, d) && std::nearbyint(d) == d && std::fabs(d) < 9.2e18) {
                cell.i = static_cast<long long>(d);
                cell.cls = ClassInteger;
            } else {
                return refuse(text::FromUtf8Lenient(cell.bytes));
            }
        }
    } else if (IsRealCode(code)) {
        if (cell.cls == ClassInteger) {
            cell.d = static_cast<double>(cell.i);
            cell.cls = ClassReal;
        } else if (cell.cls == ClassReal && !std::isfinite(cell.d)) {
            return refuse(text::FormatShortest(cell.d));
        } else if (cell.cls == ClassText) {
            std::string t = Trim(cell.bytes);
            if (t.empty())
                cell.cls = ClassNull;
            else if (text::ParseDouble(t, cell.d))
                cell.cls = ClassReal;
            else
                return refuse(text::FromUtf8Lenient(cell.bytes));
        }
    } else if (IsTextCode(code)) {
        // Numbers become text before the length check, so they are held to the column's limit like
        // any other text.
        if (cell.cls == ClassInteger) {
            cell.bytes = std::to_string(cell.i);
            cell.cls = ClassText;
        } else if (cell.cls == ClassReal) {
            cell.bytes = text::FormatShortest(cell.d);
            cell.cls = ClassText;
        }
        if (cell.cls == ClassText) {
            std::string tooLong = TextTooLong(col.name, col.textLength, cell.bytes);
            if (!tooLong.empty())
                return Fail(tooLong);
        }
    }
    // Stored only once every check has passed, so a refused value leaves the column's earlier
    // pending value in place.
    m_edits[static_cast<size_t>(index)] = std::move(cell);
    return true;
}

bool Recordset::SetText(int index, std::string_view value)
{
    Value c;
    c.cls = ClassText;
    // The value is kept as UTF-8, the form in which it is bound and checked for length; GetText
    // converts it back.
    if (!text::GbkToUtf8(value, c.bytes))
        return Fail("文字含有无法识别的字符。");
    return SetCell(index, std::move(c));
}

bool Recordset::SetNull(int index)
{
    return SetCell(index, Value{});
}

bool Recordset::SetLong(int index, long long value)
{
    Value c;
    c.cls = ClassInteger;
    c.i = value;
    return SetCell(index, std::move(c));
}

bool Recordset::SetDouble(int index, double value)
{
    Value c;
    c.cls = ClassReal;
    c.d = value;
    return SetCell(index, std::move(c));
}

bool Recordset::ReadBack(const std::string& whereColumn, long long key)
{
    std::string sql = "SELECT ";
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const Column& c = m_columns[i];
        sql += i ? "," : "";
        // An expression cannot be read from the table alone, so NULL keeps its place and m_row
        // still lines up with m_columns. After a write such a column reads as NULL until the query
        // moves on or is run again.
        sql += c.table.empty() ? std::string("NULL") : QuoteIdentifier(c.origin);
    }
    // The column name goes in as given, so it must come from the program, never from data; the key
    // itself is bound.
    sql += " FROM " + QuoteIdentifier(m_strTable) + " WHERE " + whereColumn + "=?";
    std::unique_ptr<EngineStatement> st = m_pEngine->Prepare(sql, m_strError);
    if (!st)
        return false;
    Value k;
    k.cls = ClassInteger;
    k.i = key;
    st->Bind(1, k);
    std::string error;
    StepResult r = st->Step(error);
    if (r != StepResult::Row)
        return Fail(r == StepResult::Done ? std::string("记录已不存在。") : error);
    // Only m_row is replaced. The query's own statement keeps its place, so the next MoveNext goes
    // on from where the query stood.
    st->ReadRow(m_row);
    m_bOnRow = true;
    m_bHadRow = true;
    return true;
}

bool Recordset::Update()
{
    if (!m_bOpen)
        return Fail(kNoConnectionText);
    if (!CheckConnection())
        return false;
    if (m_mode == Mode::None)
        return true; // nothing was changed
    // Indexes of the columns that were set. The SQL text and the binding below both follow this
    // order, which keeps each mark with its value: edits in columns 1 and 2 bind at positions 1
    // and 2, and an UPDATE's key at 3.
    std::vector<size_t> set;
    for (size_t i = 0; i < m_edits.size(); ++i)
        if (m_edits[i])
            set.push_back(i);

    std::string sql;
    int keyIndex = -1;
    long long key = 0;
    if (m_mode == Mode::Adding) {
        sql = "INSERT INTO " + QuoteIdentifier(m_strTable);
        if (set.empty()) {
            sql += " DEFAULT VALUES";
        } else {
            std::string names, marks;
            for (size_t k = 0; k < set.size(); ++k) {
                names += (k ? "," : "") + QuoteIdentifier(m_columns[set[k]].origin);
                marks += k ? ",?" : "?";
            }
            sql += "(" + names + ") VALUES (" + marks + ")";
        }
    } else {
        for (size_t i = 0; i < m_columns.size(); ++i)
            if (!m_columns[i].table.empty() && text::EqualsNoCase(m_columns[i].origin, "KeyId"))
                keyIndex = static_cast<int>(i);
        if (keyIndex < 0)
            return Fail("记录集中没有 KeyId 列，不能更新记录。");
        // The key comes from the row as read, not from the edits, so the record is found even when
        // KeyId itself is being changed.
        const Value& k = m_row[static_cast<size_t>(keyIndex)];
        if (k.cls != ClassInteger)
            return Fail("当前记录没有有效的 KeyId，不能更新。");
        key = k.i;
        sql = "UPDATE " + QuoteIdentifier(m_strTable) + " SET ";
        for (size_t n = 0; n < set.size(); ++n)
            sql += (n ? "," : "") + QuoteIdentifier(m_columns[set[n]].origin) + "=?";
        sql += " WHERE KeyId=?";
    }
    if (m_mode == Mode::Adding)
        sql += m_pEngine->InsertSuffix();
    std::unique_ptr<EngineStatement> st = m_pEngine->Prepare(sql, m_strError);
    if (!st)
        return false;
    int pos = 1;
    for (size_t i : set)
        st->Bind(pos++, *m_edits[i]);
    if (m_mode == Mode::Adding) {
        // The database numbered the record (or kept the key given): read it back, never guess.
        long long newKey = 0;
        // On failure the mode and edits stay, so the caller can correct a value and call Update
        // again.
        if (!m_pEngine->Insert(*st, newKey, m_strError))
            return false;
        // The record exists now, so the edits go before it is read back: should that read fail,
        // another Update does not insert it twice.
        m_mode = Mode::None;
        m_edits.clear();
        return ReadBack(m_pEngine->RowKeyColumn(), newKey);
    }
    Value k;
    k.cls = ClassInteger;
    k.i = key;
    // After the loop pos is one past the last value, which is the mark in the WHERE clause.
    st->Bind(pos, k);
    std::string error;
    if (st->Step(error) == StepResult::Error)
        return Fail(error);
    // The statement ran but matched no record, for instance because it was deleted after being
    // read. The edits are dropped, as there is nothing left to apply them to.
    if (st->Changes() == 0) {
        m_mode = Mode::None;
        m_edits.clear();
        return Fail("记录不存在，没有更新。");
    }

    // If KeyId was among the changes, the record now lives under the new key and must be read back
    // by it. This refers into m_edits, so it is used before they are cleared.
    const std::optional<Value>& newKey = m_edits[static_cast<size_t>(keyIndex)];
    if (newKey && newKey->cls == ClassInteger)
        key = newKey->i;
    m_mode = Mode::None;
    m_edits.clear();
    return ReadBack("KeyId", key);
}

} // namespace db
