/*
 * Plain value types that name grid cells and rectangles of them. Neither the constructors nor the
 * setters check or reorder bounds, so a range may be inconsistent while its bounds are set one by
 * one. IsValid is the test to make before relying on a range.
 */
#pragma once
// A cell of the grid kit and a rectangle of cells (bounds inclusive). A range is valid
// when all four bounds are 0 or more and each minimum is at most its maximum; the kit
// answers an empty selection with -1 bounds.

class CCellID
{
public:
    // Not explicit, so a lone int converts to a cell in that row with column -1, which IsValid
    // rejects.
    CCellID(int nRow = -1, int nCol = -1)
        : row(nRow)
        , col(nCol)
    {
    }
    bool IsValid() const { return row >= 0 && col >= 0; }
    bool operator==(const CCellID& o) const { return row == o.row && col == o.col; }
    bool operator!=(const CCellID& o) const { return !(*this == o); }

    int row;
    int col;
};

class CCellRange
{
public:
    CCellRange(int nMinRow = -1, int nMinCol = -1, int nMaxRow = -1, int nMaxCol = -1)
        : m_nMinRow(nMinRow)
        , m_nMinCol(nMinCol)
        , m_nMaxRow(nMaxRow)
        , m_nMaxCol(nMaxCol)
    {
    }

    void Set(int nMinRow = -1, int nMinCol = -1, int nMaxRow = -1, int nMaxCol = -1)
    {
        m_nMinRow = nMinRow;
        m_nMinCol = nMinCol;
        m_nMaxRow = nMaxRow;
        m_nMaxCol = nMaxCol;
    }
    bool IsValid() const
    {
        return m_nMinRow >= 0 && m_nMinCol >= 0 && m_nMaxRow >= 0 && m_nMaxCol >= 0 && m_nMinRow <= m_nMaxRow
            && m_nMinCol <= m_nMaxCol;
    }
    bool InRange(int row, int col) const
    {
        // A reversed range holds no cell: with rows 5 to 2, no row is both at least 5 and at most
        // 2.
        return row >= m_nMinRow && row <= m_nMaxRow && col >= m_nMinCol && col <= m_nMaxCol;
    }
    bool InRange(const CCellID& cell) const { return InRange(cell.row, cell.col); }
    // Rows 2 to 4 and columns 1 to 2 give 3 * 2 = 6; an invalid range gives 0.
    int Count() const { return IsValid() ? (m_nMaxRow - m_nMinRow + 1) * (m_nMaxCol - m_nMinCol + 1) : 0; }
    CCellID GetTopLeft() const { return CCellID(m_nMinRow, m_nMinCol); }

    int GetMinRow() const { return m_nMinRow; }
    void SetMinRow(int n) { m_nMinRow = n; }
    int GetMinCol() const { return m_nMinCol; }
    void SetMinCol(int n) { m_nMinCol = n; }
    int GetMaxRow() const { return m_nMaxRow; }
    void SetMaxRow(int n) { m_nMaxRow = n; }
    int GetMaxCol() const { return m_nMaxCol; }
    void SetMaxCol(int n) { m_nMaxCol = n; }
    // Unlike Count, the spans skip the validity test: the default range gives -1 - (-1) + 1 = 1.
    int GetRowSpan() const { return m_nMaxRow - m_nMinRow + 1; }
    int GetColSpan() const { return m_nMaxCol - m_nMinCol + 1; }
    bool operator==(const CCellRange& o) const
    {
        return m_nMinRow == o.m_nMinRow && m_nMinCol == o.m_nMinCol && m_nMaxRow == o.m_nMaxRow
            && m_nMaxCol == o.m_nMaxCol;
    }

private:
    int m_nMinRow;
    int m_nMinCol;
    int m_nMaxRow;
    int m_nMaxCol;
};
