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
    // Edits the top selected customer in its dialog and shows the saved values in its row.
    void OnEditCustomer();

private:
    CCustomerTabView m_wndTabView;
};
