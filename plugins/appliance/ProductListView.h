#pragma once
// The product catalogue: the category tree of ProductClass beside a grid of ProductData,
// the products the product picker and the order dialog offer. No entry point of this
// library shows it yet; it is built and kept with the catalogue it mirrors.

#include "plugins/appliance/CatalogueListView.h"

class CProductListView : public CCatalogueListView
{
public:
    enum : UINT {
        ID_ADD = 32771,
        ID_EDIT = 32772,
        ID_DELETE = 32773,
        ID_ADD_CLASS = 32774,
        ID_RENAME_CLASS = 32775,
        ID_DELETE_CLASS = 32776,
        ID_CHANGE_CLASS = 32777,
        ID_RELOAD = 32778,
        ID_CLASS_MENU = 32779,
        IDC_TREE = 6001,
        IDC_GRID = 10001,
    };

    CProductListView();
    ~CProductListView() override;

protected:
    std::unique_ptr<CCatalogueEditDlg> NewRecordDialog() override;
};
