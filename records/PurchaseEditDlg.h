#pragma once
// The record dialog "采购资料": one PurchaseData row (product, provider, serial code, price,
// quantity, carriage, total, payment time, comment). The caller sets m_pConnection and
// either m_Params [.] "KeyId" (edit) or m_nCustomerId (a new purchase from that
// provider), then DoModal. IDOK means the record was written; m_Params [.] then holds the
// saved values under their field names ("StockName", "CustomerName", "SerialCode",
// "Price", "Carriage", "Quantity", "FDTotal", "FDTime", "Comment", numbers as stored) and,
// for a new record, its "KeyId". Lives on the stack of the handler that shows it.

#include "platform/win/Dialog.h"
#include "shared/settings/IniDocument.h"
#include "shared/views/EditedRecord.h"

#include <string>

class CDbConnection;

class CPurchaseEditDlg : public CDialog
{
public:
    enum { IDD = 219 };
    enum : UINT {
        IDC_CUSTOMERNAME = 1002,
        IDC_KEYID = 1005,
        IDC_COMMENT = 1007,
        IDC_PRICE = 1008,
        IDC_CARRIAGE = 1009,
        IDC_SERIALCODE = 1017,
        IDC_QUANTITY = 1018,
        IDC_TOTAL = 1019,
        IDC_TIME = 1020,
        IDC_STOCKNAME = 1022,
        IDC_PICK = 1023,
        IDC_COMPUTE = 1036,
    };

    explicit CPurchaseEditDlg(CWnd* pParent = nullptr);
    ~CPurchaseEditDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CIniDocument m_Params;
    CDbConnection* m_pConnection = nullptr;
    int m_nCustomerId = 0;

    static void RegisterTemplate();

protected:
    // 1 when the record was shown; else the failure was shown.
    int LoadPurchase(int nKeyId);
    void LoadCustomer();
    void ComputeTotal();
    void InsertPurchase();
    int UpdatePurchase();

private:
    // Hands each box's value as stored to the builder (SetString, SetDouble, SetLong) and
    // puts it into m_Params.
    template <class Builder> void CollectFields(Builder& builder);

    CEditedRecord m_record;
};
