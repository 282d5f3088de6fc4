#include "shared/lists/GridQuery.h"

#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"
#include "platform/db/PageQuery.h"
#include "platform/win/GridCtrl.h"
#include "shared/db/DbConnection.h"
#include "shared/settings/IniDocument.h"
#include "shared/settings/TextHelpers.h"

#include <algorithm>

namespace {

constexpr COLORREF kGridBackColor = 15788232; // RGB 200, 232, 240
constexpr COLORREF kFixedBackColor = 14730375; // RGB 135, 196, 224
constexpr int kRowHeight = 20;
constexpr UINT kCellMargin = 2;

} // namespace

CGridQuery::CGridQuery()
    : m_nPageSize(200)
    , m_nPage(0)
    , m_pConnection(nullptr)
    , m_pGrid(nullptr)
{
}

CGridQuery::~CGridQuery() = default;
CGridQuery::CGridQuery(CGridQuery&&) noexcept = default;
CGridQuery& CGridQuery::operator=(CGridQuery&&) noexcept = default;

void CGridQuery::AddField(const char* name, const char* caption)
{
    std::string field = name ? name : "";
    m_arrFields.push_back(field);
    if (caption)
        m_mapCaptions[field] = caption;
}

void CGridQuery::AttachGrid(CGridCtrl* pGrid)
{
    m_pGrid = pGrid;
    if (!pGrid || !pGrid->GetSafeHwnd())
        return;
    COLORREF back = kGridBackColor;
    COLORREF fixed = kFixedBackColor;
    CIniDocument profile;
    if (profile.Load(GetAppDir() + "uiprofile.ini")) {
        const char* value = profile.GetString("DataGrid", "BackColor");
        if (value && *value)
            back = COLORREF(text::AtoiPrefix(value));
        value = profile.GetString("DataGrid", "FixedColor");
        if (value && *value)
            fixed = COLORREF(text::AtoiPrefix(value));
    }
    pGrid->SetBkColor(back);
    pGrid->SetFixedBkColor(fixed);
}

int CGridQuery::SetupColumns()
{
    if (!m_pGrid)
        return 0;
    m_pGrid->SetFixedRowCount(1);
    m_pGrid->SetColumnCount(int(m_arrFields.size()));
    for (size_t i = 0; i < m_arrFields.size(); ++i) {
        auto caption = m_mapCaptions.find(m_arrFields[i]);
        m_pGrid->SetItemText(0, int(i), caption != m_mapCaptions.end() ? caption->second : m_arrFields[i]);
    }
    m_pGrid->AutoSizeColumns();
    m_pGrid->RedrawRow(0);
    return 1;
}

const char* CGridQuery::BuildSQL()
{
    if (m_arrFields.empty())
        return nullptr;
    std::string fields;
    JoinStrings(m_arrFields, ',', fields);
    while (!fields.empty() && fields.back() == ',')
        fields.pop_back();
    m_strSQL = "select " + fields + " from " + m_strTable;
    for (size_t i = 0; i < m_arrConditions.size(); ++i)
        m_strSQL += (i == 0 ? " where " : " and ") + m_arrConditions[i];
    m_strSQL += " " + m_strOrderBy;
    return m_strSQL.c_str();
}

const char* CGridQuery::BuildWhere()
{
    if (m_arrFields.empty())
        return nullptr;
    m_strText.clear();
    for (size_t i = 0; i < m_arrConditions.size(); ++i)
        m_strText += (i == 0 ? " where " : " and ") + m_arrConditions[i];
    return m_strText.c_str();
}

int CGridQuery::LoadPage(CDbConnection* pConnection)
{
    return FillPage(pConnection, Step::Named);
}

int CGridQuery::AppendPage(CDbConnection* pConnection)
{
    if (m_bAtEnd)
        return 0;
    return FillPage(pConnection, Step::Append);
}

int CGridQuery::FillPage(CDbConnection* pConnection, Step step)
{
    m_pConnection = pConnection;
    if (!pConnection || !m_pGrid)
        return -1;
    const char* sql = BuildSQL();
    if (!sql || !*sql)
        return -2;
    for (int fixedRow = 0; fixedRow < 2; ++fixedRow)
        for (int fixedCol = 0; fixedCol < 2; ++fixedCol)
            m_pGrid->GetDefaultCell(fixedRow, fixedCol)->SetMargin(kCellMargin);

    // m_strSQL stays the owner's statement, which the totals and exports reuse; the page
    // statements are built beside it and kept while it stays the same.
    if (!m_pPage || m_pPage->GetConnection() != pConnection->m_pConnection)
        m_pPage = std::make_unique<db::PageQuery>(pConnection->m_pConnection);
    std::string fields;
    JoinStrings(m_arrFields, ',', fields);
    while (!fields.empty() && fields.back() == ',')
        fields.pop_back();
    m_pPage->SetStatement(fields, m_strTable, m_arrConditions, m_strOrderBy);

    // A neighbour page starts from the rows shown when the grid shows exactly the page
    // beside it; any other page is counted from the start.
    const bool oneShown = m_nShownPage >= 0 && m_nPagesShown == 1;
    using From = db::PageQuery::From;
    From from = From::Offset;
    long long page = std::max(m_nPage, 0);
    if (step == Step::Next && oneShown && m_nShownPage == m_nPage - 1 && m_pPage->CanSeek(From::After))
        from = From::After;
    else if (step == Step::Prev && oneShown && m_nShownPage == m_nPage + 1 && m_nPage > 0
             && m_pPage->CanSeek(From::Before))
        from = From::Before;
    else if (step == Step::Append && m_nShownPage == m_nPage && m_pPage->CanSeek(From::After))
        from = From::After;
    else if (step == Step::Append)
        page += m_nPagesShown;
    if (!m_pPage->Load(from, page * m_nPageSize, m_nPageSize, step == Step::Append)) {
        m_strError = m_pPage->LastError();
        return -3;
    }
    if (from == From::Before && !m_pPage->MoreBefore()) {
        // Nothing lies before these rows now (rows were deleted): they begin the first
        // page, filled up from the start when fewer than a page.
        m_nPage = 0;
        if (m_pPage->RowCount() < m_nPageSize && !m_pPage->Load(From::Offset, 0, m_nPageSize)) {
            m_strError = m_pPage->LastError();
            return -3;
        }
    }
    if (const int bad = m_pPage->BadField(); bad >= 0) {
        // Shown as it was; the rows read are not those shown, so the next page counts.
        m_strError = "第 " + std::to_string(bad + 1) + " 列的文字无法转换为本程序的编码。";
        m_nShownPage = -1;
        return -3;
    }
    const bool bAppend = step == Step::Append;
    // The grid takes the page in one batch: a new page replaces the rows and the view
    // resets once; appended rows reach it as one insertion below the others, keeping its
    // selection and scroll position.
    m_pGrid->BeginUpdate(bAppend);
    struct Batch
    {
        CGridCtrl* grid;
        ~Batch() { grid->EndUpdate(); }
    } batch { m_pGrid };
    if (!bAppend) {
        m_pGrid->DeleteNonFixedRows();
        m_nPagesShown = 0;
        m_nShownPage = m_nPage;
    }
    const int columns = std::min(m_pPage->FieldCount(), m_pGrid->GetColumnCount());
    const int shown = m_pPage->RowCount();
    if (shown > 0)
        m_pGrid->AppendRows(shown, kRowHeight, [this](int i) { return m_pPage->SwappableRow(i); }, std::max(columns, 0));
    m_bAtEnd = !m_pPage->MoreAfter();
    ++m_nPagesShown;
    m_pGrid->Invalidate(TRUE);
    return bAppend ? shown : 1;
}

int CGridQuery::PrevPage()
{
    if (m_nPage < 1)
        return 0;
    return TurnPage(Step::Prev, m_nPage - 1);
}

int CGridQuery::NextPage()
{
    return TurnPage(Step::Next, m_nPage + 1);
}

int CGridQuery::TurnPage(Step step, int page)
{
    // A page that could not be read leaves the grid as it was: the page number stays the
    // one shown, or the next turn would pass over a page nobody saw.
    const int shown = m_nPage;
    m_nPage = page;
    const int result = FillPage(m_pConnection, step);
    if (result < 0) {
        m_nPage = shown;
        return result;
    }
    return 1;
}

int CGridQuery::FieldIndex(std::string_view nameOrCaption) const
{
    for (size_t i = 0; i < m_arrFields.size(); ++i) {
        if (text::EqualsNoCase(m_arrFields[i], nameOrCaption))
            return int(i);
        auto caption = m_mapCaptions.find(m_arrFields[i]);
        if (caption != m_mapCaptions.end() && text::EqualsNoCase(caption->second, nameOrCaption))
            return int(i);
    }
    return -1;
}

const char* CGridQuery::GetCellText(int row, std::string_view nameOrCaption)
{
    if (!m_pGrid)
        return nullptr;
    int col = FieldIndex(nameOrCaption);
    if (col < 0)
        return nullptr;
    m_strText = m_pGrid->GetItemText(row, col);
    return m_strText.c_str();
}

int CGridQuery::SetCellText(int row, std::string_view nameOrCaption, std::string_view text)
{
    if (!m_pGrid)
        return -1;
    int col = FieldIndex(nameOrCaption);
    if (col < 0)
        return -1;
    m_pGrid->SetItemText(row, col, text);
    return 1;
}
