#pragma once
// The common body of the two follow-up lists over all customers, communication records
// (CTraceSearchView) and track plans (CTrackPlanSearchView): a grid narrowed by the frame's
// base condition (a user other than roded sees only his own records) and by the criteria of
// CTraceSearchDlg, edited through the table's record dialog, rows removed without a reload,
// the record's customer opened in the detail dialog, and rows tinted by their date.

#include "shared/views/RecordListView.h"

#include <functional>
#include <memory>

class CFollowUpEditDlg;

class CFollowUpSearchView : public CRecordListView
{
public:
    enum : UINT { ID_SHOW_CUSTOMER = 32816 };

    CFollowUpSearchView();
    ~CFollowUpSearchView() override;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Gives each data row the tint of its date (from column 1 on) and repaints.
    virtual void ColorRows() = 0;

protected:
    // The column the search dialog's time criterion is matched against.
    virtual const char* TimeField() const = 0;
    virtual std::unique_ptr<CFollowUpEditDlg> MakeRecordDialog() const = 0;

    void FirstLoad() override;
    void Search();
    void EditRecord();
    void ShowCustomer();
    // Tints every data row by the first 10 characters of its timeField cell: tint(date)
    // gives the colour, CLR_DEFAULT for none.
    void TintRows(const char* timeField, const std::function<COLORREF(const std::string& date)>& tint);
};

// The communication records of all customers (command "沟通记录"), newest first; today's
// rows light green, yesterday's paler.
class CTraceSearchView : public CFollowUpSearchView
{
public:
    CTraceSearchView();
    void ColorRows() override;

protected:
    const char* TimeField() const override { return "FDTime"; }
    std::unique_ptr<CFollowUpEditDlg> MakeRecordDialog() const override;
};
