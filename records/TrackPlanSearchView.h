#pragma once
// The track plans of all customers (command "跟踪计划") in order of planned time: overdue
// plans tinted light red and today's light green, again after every change of the rows. 完成
// turns the selected plan into a communication record.

#include "records/FollowUpSearchView.h"

class CTrackPlanSearchView : public CFollowUpSearchView
{
public:
    enum : UINT { ID_COMPLETE_PLAN = 32822 };

    CTrackPlanSearchView();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ColorRows() override;

protected:
    const char* TimeField() const override { return "PlanTime"; }
    std::unique_ptr<CFollowUpEditDlg> MakeRecordDialog() const override;

    void CompletePlan();
};
