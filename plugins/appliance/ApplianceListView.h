#pragma once
// The office-supplies catalogue: the category tree of ApplianceClass beside a grid of the
// table Appliance. The main program's 办公用品 command gets it from listAppliance and its
// view holder owns it from then on.

#include "plugins/appliance/CatalogueListView.h"

class CApplianceListView : public CCatalogueListView
{
public:
    enum : UINT {
        ID_CLASS_MENU = 6001,
        ID_ADD_CLASS = 6002,
        ID_RENAME_CLASS = 6003,
        ID_DELETE_CLASS = 6004,
        ID_CHANGE_CLASS = 6005,
        ID_ADD = 6006,
        ID_EDIT = 6007,
        ID_DELETE = 6008,
        ID_RELOAD = 6009,
        IDC_TREE = 8001,
        IDC_GRID = 8002,
    };

    CApplianceListView();
    ~CApplianceListView() override;

protected:
    std::unique_ptr<CCatalogueEditDlg> NewRecordDialog() override;
};
