#pragma once
// A list's page statement: prepared once and run again for every page of the list, and able
// to start from the rows last shown. A page reached from a neighbour seeks past that page's
// last (or before its first) row by the order's values, "(LastTime, KeyId) < (?, ?)", so
// the engine starts in its index instead of passing over every earlier row, and a row added
// or deleted in between neither repeats nor drops one. For that the order ends with the
// table's key, which also makes rows with equal values come in one order on every engine.
// NULL sorts below every value on both engines (first ascending, last descending), and a
// seek reaches the rows whose order values are NULL too. A page named only by its number is
// read with OFFSET. Names, values and SQL are GBK.
//
// A condition holding a contains search ("Name like '%x%'") can make the order's index the
// slow plan: for a value few rows hold, reading the index tests every row and looks each up
// in the table, where filtering the whole table first and sorting the few found is many
// times quicker; for a common value the index fills the page after a few rows. Such a page
// reads a bounded stretch of the index first (the first rows in order that the other
// conditions pass); when its matches fill the page, or the stretch is all there is, that is
// the page, and only otherwise are the matches found by reading the table without the index
// and sorted. Either way the rows and their order are those of the plain statement.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace db {

class Connection;
class Engine;
class EngineStatement;
struct Value;

class PageQuery
{
public:
    struct Term
    {
        std::string column;
        bool descending = false;
        // The statement's own column that reads it (the list shows the key, say); -1: it is
        // read in a column of its own after them.
        int field = -1;
    };
    enum class From { Offset, After, Before };

    explicit PageQuery(std::shared_ptr<Connection> connection);
    ~PageQuery();
    PageQuery(const PageQuery&) = delete;
    PageQuery& operator=(const PageQuery&) = delete;

    // The order text as owners write it ("order by LastTime desc"): the column terms with
    // the key "KeyId" added as the last one when missing. False (terms empty) for anything
    // but plain column names with an optional asc or desc; an empty text orders by the key.
    static bool ParseOrder(const std::string& orderText, std::vector<Term>& terms);

    // The statement: its columns ("a,b"), its table, its conditions (joined by " and ") and
    // the order text, parsed by ParseOrder; an order it cannot parse is taken as written,
    // and then pages are read by number only (so too on a table without the key's column).
    // A change forgets the rows shown and the prepared statements.
    void SetStatement(const std::string& columns, const std::string& table,
                      const std::vector<std::string>& conditions, const std::string& orderText);

    // How many rows of the index a contains search reads before it filters the whole table
    // instead (tests set a small stretch to reach both plans with few rows).
    static constexpr long long kStretchRows = 5000;
    void SetStretchRows(long long rows);

    // Whether a page can start after (or before) the rows of the last load: the same
    // statement on the same connection and a row shown.
    bool CanSeek(From from) const;

    // Reads up to `limit` rows, in the list's order: from row `offset`, or those after the
    // last row shown, or those before the first row shown. One row more is asked for, to
    // tell whether the list goes on in that direction (MoreAfter, MoreBefore). `append`:
    // the rows are shown below those shown before (After only). False with LastError() set;
    // what was shown before still counts as shown then.
    bool Load(From from, long long offset, int limit, bool append = false);

    int FieldCount() const { return m_nFields; }
    int RowCount() const { return m_nRows; }
    // A cell of the rows read, as text (GBK; empty for NULL), converted once while reading.
    const std::string& Text(int row, int field) const { return m_text[Cell(row, field)]; }
    // A row's texts, FieldCount() of them side by side, for an owner that takes them by
    // swapping in strings of its own (a grid row's old texts), so that both buffers serve
    // again; Text() then reads what came in.
    std::string* SwappableRow(int row) { return &m_text[Cell(row, 0)]; }
    // The first field whose stored text did not convert in the rows read; -1 when all did.
    int BadField() const { return m_nBadField; }
    bool MoreAfter() const { return m_bMoreAfter; }
    bool MoreBefore() const { return m_bMoreBefore; }

    const std::string& LastError() const { return m_strError; }
    const std::shared_ptr<Connection>& GetConnection() const { return m_pConnection; }

private:
    // A stretch of the rows past a seek's edge row that one index reads in order: equal to
    // the edge on the terms before `equal` (NULL where it holds NULL), and on the next
    // then past it (the terms up to `end` compared as a row), or NULL, or not NULL.
    struct Range
    {
        enum Kind { Compare, IsNull, NotNull };
        size_t equal;
        Kind kind;
        size_t end;
    };
    // Unprepared: no statement to read with (LastError set).
    enum class Read { Full, Short, Failed, Unprepared };
    // How a statement reads its rows: as written; through the bounded stretch of the
    // order's index; the number of rows in that stretch; every row filtered, then sorted.
    enum class Form : char { Plain = 'p', Stretch = 's', StretchCount = 'c', FilterFirst = 'f' };

    bool Fail(std::string error);
    // Whether a term is read ascending: the list's direction, turned for Before.
    bool ReadsAscending(size_t term, From from) const;
    // The stretches past (or before) the edge row, in the order they are read.
    std::vector<Range> SeekRanges(From from, const std::vector<Value>& edge) const;
    std::string OrderClause(From from) const;
    // The statement for `from` reading `rows` rows, from the start when `atStart`, or a
    // seek's range from the edge row (prepared at first use and kept), reset for a new run.
    EngineStatement* Statement(From from, bool atStart, long long rows, const Range* range,
                               const std::vector<Value>* edge, Form form);
    // The row count is written into the statement, not bound: a server plans a statement
    // whose LIMIT or OFFSET is a parameter afresh at every run, since it cannot tell how
    // many rows a plan without their values would read. So a list's first page, which has
    // no offset, and its neighbour pages run on one plan the server keeps.
    std::string Build(From from, bool atStart, long long rows, const Range* range,
                      const std::vector<Value>* edge, Form form) const;
    // Runs a statement for one range of a load (or the whole list), reading its rows after
    // those already read.
    Read RunRange(From from, long long offset, long long rows, const Range* range, const std::vector<Value>& edge,
                 Form form);
    // Whether the index holds no more rows for the range than the stretch reads; false for
    // a failed count too, so the rows are found by filtering.
    bool StretchIsAll(From from, long long offset, long long rows, const Range* range, const std::vector<Value>& edge,
                      Read& read);
    // Reads a run's rows after those already read, up to `wanted` in all: Full when the
    // last of them was read (and not kept), Short when the run ended before.
    Read ReadRows(EngineStatement* st, size_t wanted);
    // The order of m_strOrderText into m_order, each term found among the columns where
    // the columns are all plain names (else each is read in a column of its own).
    void ReadOrder();
    // Order terms read in columns of their own.
    int ExtraColumns() const;
    void Forget();
    // Where a cell of a row shown is kept.
    size_t Cell(int row, int field) const
    {
        const int stored = m_bReversed ? m_nRows - 1 - row : row;
        return static_cast<size_t>(stored) * static_cast<size_t>(m_nFields) + static_cast<size_t>(field);
    }

    std::shared_ptr<Connection> m_pConnection;
    std::shared_ptr<Engine> m_pEngine; // the engine the statements were prepared on
    unsigned long long m_nOpenSerial = 0;
    std::string m_strColumns, m_strTable, m_strOrderText;
    std::vector<std::string> m_conditions;
    // All the conditions, and those a stretch of the index reads by (none but the contains
    // searches, when each condition stands alone under "and"); m_bContains: one holds a
    // contains search.
    std::string m_strWhere, m_strStretchWhere;
    bool m_bContains = false;
    long long m_nStretch = kStretchRows;
    std::vector<Term> m_order;
    bool m_bKeyed = true; // false once the table refused the key's column
    bool m_bPlainColumns = false; // the columns are plain names
    struct Prepared
    {
        long long rows = 0; // how many rows it reads
        std::unique_ptr<EngineStatement> stmt;
    };
    std::map<std::string, Prepared> m_prepared; // by what they read (see Statement)
    int m_nFields = 0;
    // The rows read, in the order read (reversed for Before): each cell's text and each
    // row's order values, kept between loads so that the next page reuses their buffers
    // instead of allocating.
    int m_nRows = 0;
    bool m_bReversed = false;
    bool m_bJustPrepared = false; // the last load's statement was prepared for it
    int m_nBadField = -1;
    std::vector<std::string> m_text;
    std::vector<Value> m_orderValues;
    std::vector<Value> m_first, m_last; // order values of the first and last row shown
    bool m_bMoreAfter = false, m_bMoreBefore = false;
    std::string m_strError;
};

} // namespace db
