#pragma once
// One query's rows on a Connection, read lazily: the statement is stepped one row at a
// time, so skipping to a page or appending a record never loads the table. Rows can be
// added (AddNew, Set..., Update: an INSERT with bound values, the new key read back and the
// row read again) and the current row can be changed (Set..., Update: an UPDATE by KeyId).
// Names and values are GBK.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db {

class Connection;
class Engine;
class EngineStatement;
struct Value;

class Recordset
{
public:
    explicit Recordset(std::shared_ptr<Connection> connection);
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // One statement only. With requireSelect, only one statement that reads and never
    // writes is accepted (choice lists stored as data run this way).
    bool Open(std::string_view sql, bool requireSelect = false);
    // Opens on row `offset` of the query, for a reader that takes at most `limit` rows. A
    // lone SELECT is asked for only those rows, so the engine passes over the earlier ones
    // itself (and may stop sorting early); any other statement is stepped as Open and Skip
    // would. The rows and their order are those of the query either way.
    bool OpenPage(std::string_view sql, long long offset, long long limit);
    void Close();
    bool IsOpen() const { return m_bOpen; }

    bool IsEOF() const { return !m_bOnRow; }
    bool IsEmpty() const { return !m_bOnRow && !m_bHadRow; }
    bool MoveNext();
    // Moves n rows on, stepping the statement without reading the rows passed over (a list
    // page passes over every row before it); at the end it stops there. False on an error.
    bool Skip(long long n);

    int FieldCount() const { return static_cast<int>(m_columns.size()); }
    int FindField(std::string_view name) const; // without regard to case; -1 when none
    const std::string* FieldName(int index) const; // null when out of range
    int FieldType(int index) const; // ADO code; -1 when out of range
    // Characters the field's declared type allows (VARCHAR(100): 100); 0 for no limit.
    int FieldTextLength(int index) const;

    // The current row's value: false with LastError() set on an error (no row, bad index,
    // stored text that does not convert). *isNull tells a NULL apart from an empty text.
    bool GetText(int index, std::string& value, bool& isNull);
    bool GetLong(int index, long long& value, bool& isNull);
    bool GetDouble(int index, double& value, bool& isNull);

    bool AddNew();
    bool SetText(int index, std::string_view value);
    bool SetLong(int index, long long value);
    bool SetDouble(int index, double value);
    bool SetNull(int index);
    bool Update();

    const std::string& LastError() const { return m_strError; }
    // Rows taken from the statement so far; lets tests prove a table was not walked.
    long long RowsStepped() const { return m_nStepped; }

private:
    struct Column
    {
        std::string name; // GBK
        std::string table; // the engine's name of the source table; empty for an expression
        std::string origin; // the engine's name of the column in that table
        int declaredCode = 0; // 0 when the column has no declared type
        int textLength = 0; // characters the column may hold; 0 for no limit
    };
    enum class Mode { None, Adding, Editing };

    bool Fail(std::string error);
    bool Prepare(std::string_view sql, std::unique_ptr<EngineStatement>& stmt);
    // Column names from namesFrom when given (a statement of the same columns).
    bool Start(std::unique_ptr<EngineStatement> stmt, const EngineStatement* namesFrom = nullptr);
    bool CheckConnection();
    bool Step();
    const Value* CurrentCell(int index);
    bool SetCell(int index, Value cell);
    bool FindTable();
    bool ReadBack(const std::string& whereColumn, long long key);

    std::shared_ptr<Connection> m_pConnection;
    std::shared_ptr<Engine> m_pEngine; // the engine the statement was prepared on
    unsigned long long m_nOpenSerial = 0;
    std::unique_ptr<EngineStatement> m_pStmt;
    std::vector<Column> m_columns;
    std::vector<Value> m_row;
    std::vector<std::optional<Value>> m_edits;
    std::string m_strTable; // the engine's name of the table rows are added to or changed in
    Mode m_mode = Mode::None;
    bool m_bOpen = false;
    bool m_bOnRow = false;
    bool m_bHadRow = false;
    long long m_nStepped = 0;
    std::string m_strError;
};

} // namespace db
