#pragma once
// Wage rows read-only, found by month ("2007-1" is January; a text that is no month is
// refused, an empty one finds every month). roded searches
// every row by staff name, department and job title; anyone else sees only the rows that
// carry his own name, whatever he types.

#include "plugins/payrill/WageView.h"

class CWageSearchView : public CWageView
{
public:
    enum : UINT {
        IDC_MONTH_EDIT = 6001,
        IDC_STAFF_EDIT = 6002,
        IDC_DEPARTMENT_EDIT = 6003,
        IDC_JOB_EDIT = 6004,
        ID_WAGE_SEARCH = 6005,
        ID_VIEW_COMMENT = 6006,
    };

    CWageSearchView();

    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void Search();
    bool IsRoded() const { return m_strUserName == "roded"; }

protected:
    void BuildToolbarRow(CLayoutRow* pRow) override;

private:
    // The edit's text with every "'" removed; empty when the edit does not exist.
    std::string Criterion(UINT id) const;
    std::string m_strStartMonth;
};
