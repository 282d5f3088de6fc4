#pragma once
// One office-supply item of the table Appliance: name, maker, model, serial number,
// holder and comment. The item's category is shown and kept, never changed here (the
// catalogue's move command does that). The catalogue view opens it to add and to edit.

#include "plugins/appliance/CatalogueEditDlg.h"

class CApplianceEditDlg : public CCatalogueEditDlg
{
public:
    enum : UINT {
        IDC_KEYID = 6001,
        IDC_NAME = 6002,
        IDC_PROVIDER = 6003,
        IDC_MODEL = 6004,
        IDC_SERIAL = 6005,
        IDC_CLASSPATH = 6006,
        IDC_CLAIMER = 6007,
        IDC_COMMENT = 6008,
    };

    CApplianceEditDlg();
    ~CApplianceEditDlg() override;

protected:
    void BuildLayout() override;
};
