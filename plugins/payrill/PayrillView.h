#pragma once
// The wage sheet: one month of WageData, every finished cell edit written at once and the
// row's formula columns recomputed after it; stepping through the months 2000-01 to
// 2100-12, adding a row for the shown month, the wage comment, deleting rows and the
// definitions of the user's own columns.

#include "plugins/payrill/WageView.h"

#include <set>
#include <string>
#include <utility>

class CPayrillView : public CWageView
{
public:
    enum : UINT {
        ID_PREV_MONTH = 6001,
        IDC_MONTH = 6002,
        ID_NEXT_MONTH = 6003,
        ID_WAGE_ADD = 6004,
        ID_WAGE_COMMENT = 6005,
        ID_WAGE_DELETE = 6006,
        ID_IMPORT_BASE = 6007, // no handler yet
        ID_CUSTOMIZE = 6008,
    };

    CPayrillView();

    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Writes one cell the user edited, as the answer to GVN_ENDLABELEDIT: 0 when written
    // (the cell shows what the record now holds and the row's formulas are recomputed);
    // GVN_EDITAGAIN when the text typed was refused, with a message naming the column; -1
    // when the row is gone (the cell shows its old text again).
    LRESULT SaveCell(int nRow, int nCol);
    void RecalcFormulas(int nRow);
    // The month shown, as the month button's caption.
    std::string GetMonth() const;
    // Puts a month on the month button without loading it.
    void ShowMonth(const std::string& month);
    void StepMonth(int delta);
    void AddRow();
    void DeleteRows();

protected:
    void BuildToolbarRow(CLayoutRow* pRow) override;

private:
    enum class Written { Yes, Refused, RowGone };
    // One field of one row; the failure is shown. What the record holds afterwards comes
    // back in stored. A typed value (its column's caption in typedIn) must be one number of
    // the column's kind in a number column, a text its length; a computed one is written as
    // it is.
    Written WriteField(int nKeyId, const std::string& field, const std::string& value, std::string* stored,
        const std::string* typedIn = nullptr);

    std::string m_strStartMonth;
    std::set<std::pair<std::string, int>> m_reportedFailures; // field, error
};
