#include "shared/lists/GridQuery.h"

#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"
#include "platform/db/Recordset.h"
#include "platform/win/GridCtrl.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbRecordset.h"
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
    return FillPage(pConnection, 0, false);
}

int CGridQuery::AppendPage(CDbConnection* pConnection)
{
    if (m_bAtEnd)
        return 0;
    return FillPage(pConnection, m_nPagesShown, true);
}

int CGridQuery::FillPage(CDbConnection* pConnection, int nPagesAfter, bool bAppend)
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

    // The engine is asked for this page only (it passes over the earlier rows itself), plus
    // one row that says whether another page follows; m_strSQL stays the whole statement
    // that the totals and exports reuse.
    CDbRecordset rs(pConnection);
    long long skip = (static_cast<long long>(std::max(m_nPage, 0)) + nPagesAfter) * m_nPageSize;
    if (!rs.OpenPage(m_strSQL, skip, m_nPageSize + 1)) {
        m_strError = rs.m_strError;
        return -3;
    }
    db::Recordset& records = *rs.m_pRecordset;
    if (!bAppend) {
        m_pGrid->DeleteNonFixedRows();
        m_nPagesShown = 0;
    }
    m_bAtEnd = false;
    auto fail = [&] {
        m_strError = records.LastError();
        rs.Close();
        m_pGrid->Invalidate(TRUE);
        return -3;
    };
    int fields = records.FieldCount();
    std::string value;
    int shown = 0;
    for (; shown < m_nPageSize && !records.IsEOF(); ++shown) {
        int row = m_pGrid->InsertRow("X");
        m_pGrid->SetRowHeight(row, kRowHeight);
        for (int i = 0; i < fields; ++i) {
            bool isNull = true;
            if (!records.GetText(i, value, isNull))
                return fail();
            m_pGrid->SetItemText(row, i, isNull ? std::string() : value);
        }
        if (!records.MoveNext())
            return fail();
    }
    // Stepping past the page's last row tells whether another page follows.
    m_bAtEnd = records.IsEOF();
    ++m_nPagesShown;
    rs.Close();
    m_pGrid->Invalidate(TRUE);
    return bAppend ? shown : 1;
}

int CGridQuery::PrevPage()
{
    if (m_nPage < 1)
        return 0;
    --m_nPage;
    LoadPage(m_pConnection);
    return 1;
}

int CGridQuery::NextPage()
{
    ++m_nPage;
    LoadPage(m_pConnection);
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
