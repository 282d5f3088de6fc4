#pragma once
// The customer search: customers, sales channels or providers (the frame's condition tells
// them apart) page by page without a category tree, searched by the remembered criteria of
// the search dialog, added and edited through the customer record dialog, deleted with
// everything recorded about them, moved to a category, imported from CSV files through the
// column mapping dialog, and exported as address lists (user roded only). Built on the
// record list skeleton with the selected customer's detail tabs below the grid; the view
// holder owns it.

#include "records/CustomerDetailListView.h"

#include <string>

class CCustomerSearchView : public CCustomerDetailListView
{
public:
    enum : UINT {
        IDC_GRID = 8001,
        ID_LIST_RELOAD = 32782,
        ID_LIST_IMPORT = 32861,
    };

    CCustomerSearchView();
    ~CCustomerSearchView() override;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void OnAddCustomer();
    void OnDeleteCustomer();
    void OnSearch();
    void OnImport();
    void OnExportAddresses(UINT nCommand);

private:
    // Files the records numbered above nKeyAbove the way an added customer is filed.
    int FileImportedRecords(int nKeyAbove);
};
