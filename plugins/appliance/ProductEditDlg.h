#pragma once
// One product of the table ProductData, the products the product picker and the order
// dialog offer: name, price, provider, model, web address and comment, with its category
// shown and kept. Products are numbered by the program. Escape does not close it, so a
// long comment is not lost by a stray key.

#include "plugins/appliance/CatalogueEditDlg.h"

class CProductEditDlg : public CCatalogueEditDlg
{
public:
    enum : UINT {
        IDC_KEYID = 6001,
        IDC_NAME = 6002,
        IDC_CLASSPATH = 6003,
        IDC_PRICE = 6004,
        IDC_PROVIDER = 6005,
        IDC_MODEL = 6006,
        IDC_URL = 6007,
        IDC_COMMENT = 6008,
    };

    CProductEditDlg();
    ~CProductEditDlg() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void BuildLayout() override;
};
