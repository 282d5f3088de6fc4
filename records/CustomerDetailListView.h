#pragma once
// A list of customers with the selected customer's detail tabs below its grid and tree.
// The customer views derive from it instead of CRecordListView; the tabs follow every
// selection the user makes in the grid.

#include "records/CustomerTabView.h"
#include "shared/views/RecordListView.h"

class CCustomerDetailListView : public CRecordListView
{
public:
    CCustomerDetailListView();
    ~CCustomerDetailListView() override;

    CCustomerTabView& GetTabView() { return m_wndTabView; }

protected:
    bool HasDetailPane() const override { return true; }
    CWnd* CreateDetailPane(CWnd* pParent) override;
    void OnRecordSelected(int nKeyId) override;

private:
    CCustomerTabView m_wndTabView;
};
