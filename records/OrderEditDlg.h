#pragma once
// The record dialog "订单": one OrderData row (customer, account manager, product, serial
// code, price, quantity, carriage, total, payment method and time, comment) with the
// user-defined fields of orders. The caller sets m_pConnection and either m_Params [.]
// "KeyId" (edit) or m_nCustomerId (a new order for that customer), optionally
// InitModalIndirect(parent) for an owner, then DoModal. IDOK means the order and its
// user-defined fields were written together; m_Params [.] then holds the saved values
// under their field names ("KeyId", "CustomerName", "Handler", "ProductName",
// "SerialCode", "Price", "Carriage", "Quantity", "FDTotal", "Bank", "FDTime", "Comment",
// numbers as stored) and m_nCustomerId the order's customer, whose LastTime was stamped
// with the payment time. Lives on the stack of the handler that shows it.

#include "shared/lists/CustomizeFieldPanel.h"
#include "shared/views/EditedRecord.h"

#include <string>

class CComboBox;

class COrderEditDlg : public CCustomizeFieldPanel
{
public:
    enum : UINT {
        IDC_KEYID = 6001,
        IDC_HANDLER = 6002,
        IDC_CUSTOMERNAME = 6003,
        IDC_PRODUCT = 6004,
        IDC_SERIALCODE = 6005,
        IDC_PRICE = 6006,
        IDC_QUANTITY = 6007,
        IDC_CARRIAGE = 6008,
        IDC_TOTAL = 6009,
        IDC_BANK = 6010,
        IDC_TIME = 6011,
        IDC_COMMENT = 6012,
        IDC_COMPUTE = 6013,
    };

    explicit COrderEditDlg(CWnd* pParent = nullptr);
    ~COrderEditDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    int m_nCustomerId = 0;

protected:
    void BuildForm();
    // 1 when the order was shown; else the failure was shown.
    int LoadOrder(int nKeyId);
    void LoadCustomer();
    void ComputeTotal();

private:
    // Writes the order's own columns; the new key is put into m_Params. 1 on success.
    int InsertOrder();
    int UpdateOrder();
    // Hands every form value as stored to the builder (SetString, SetDouble, SetLong).
    template <class Builder> void CollectFields(Builder& builder);
    // The stored text of a box under its field, into m_Params too.
    std::string Value(UINT id, const char* field);
    double Number(UINT id, const char* field);
    int Quantity();
    void StampCustomer();
    static void SelectStored(CComboBox* pCombo, const std::string& value);

    CEditedRecord m_record;
};
