#pragma once
// Binds one grid to one table: the owner names the table, the fields with their column
// captions, raw conditions and an order text; the binder builds the select statement, lays
// out the columns, fills the grid a page of 200 records at a time, and finds cells by field
// name or caption. Held by value in its owner; the grid and the connection are borrowed and
// must outlive it. Text results point into m_strText and stay valid until the next call
// that fills it (BuildWhere, GetCellText).

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CDbConnection;
class CGridCtrl;
namespace db {
class PageQuery;
}

class CGridQuery
{
public:
    CGridQuery();
    ~CGridQuery();
    CGridQuery(CGridQuery&&) noexcept;
    CGridQuery& operator=(CGridQuery&&) noexcept;

    void SetTable(std::string_view name) { m_strTable.assign(name); }
    // A null caption leaves the field without one; an empty caption is stored.
    void AddField(const char* name, const char* caption = nullptr);
    void AddCondition(std::string_view condition) { m_arrConditions.emplace_back(condition); }
    void SetOrderBy(std::string_view orderBy) { m_strOrderBy.assign(orderBy); }
    // Binds the grid and gives it the colours of "uiprofile.ini" [DataGrid].
    void AttachGrid(CGridCtrl* pGrid);
    // Heading row and one column per field; 1, or 0 without a grid.
    int SetupColumns();
    // The whole statement (kept in m_strSQL); null without fields.
    const char* BuildSQL();
    // " where " and the conditions; empty without conditions; null without fields.
    const char* BuildWhere();
    // Fills the grid with page m_nPage: 1; -1 without connection or grid; -2 without a
    // statement; -3 on a database error (m_strError). A statement the database refuses
    // leaves the grid as it was. The order ends with KeyId where the owner's does not
    // (rows with equal values come in one order on every engine).
    int LoadPage(CDbConnection* pConnection);
    // Adds the rows after the last one shown (the page after page m_nPage and the ones
    // appended since) below the grid's rows: the number of rows added, 0 when every row is
    // already shown (no query then); -1, -2, -3 as LoadPage.
    int AppendPage(CDbConnection* pConnection);
    // Whether the last fill reached the statement's last row.
    bool IsAtEnd() const { return m_bAtEnd; }
    // Page m_nPage - 1 or + 1, read from the row before the first or after the last one
    // shown when the grid shows page m_nPage alone, so a row added or deleted meanwhile
    // neither repeats nor drops one; by number otherwise. 1, or 0 from page 0 for PrevPage;
    // a load that fails gives its result (-1, -2, -3 as LoadPage) and leaves m_nPage the
    // page the grid still shows.
    int PrevPage();
    int NextPage();
    // Column of the first field whose name or caption equals the text (case ignored); -1.
    int FieldIndex(std::string_view nameOrCaption) const;
    const char* GetCellText(int row, std::string_view nameOrCaption);
    int SetCellText(int row, std::string_view nameOrCaption, std::string_view text);

    // Members in this order; owners reach m_nPage and m_arrConditions directly.
    int m_nPageSize;
    int m_nPage;
    std::string m_strError;
    CDbConnection* m_pConnection;
    CGridCtrl* m_pGrid;
    std::string m_strTable;
    std::string m_strSQL;
    std::string m_strText;
    std::string m_strOrderBy;
    std::vector<std::string> m_arrFields;
    std::vector<std::string> m_arrConditions;
    std::map<std::string, std::string> m_mapCaptions;

private:
    enum class Step { Named, Next, Prev, Append };
    int FillPage(CDbConnection* pConnection, Step step);
    // PrevPage and NextPage: fills page `page` from the page shown.
    int TurnPage(Step step, int page);

    std::unique_ptr<db::PageQuery> m_pPage; // the list's page statements, kept between loads
    int m_nShownPage = -1; // the page number of the grid's first rows; -1 before a load
    int m_nPagesShown = 0; // from m_nPage on
    bool m_bAtEnd = false;
};
