#pragma once
// The record dialog "采购机会": adds or edits one stock chance (StockChance), a product a
// provider offers at a price, filed under a StockClass category. The caller sets the
// connection and the document m_Params (section "."): "KeyId" for an existing chance, or for
// a new one the provider "CustomerId" and optionally "StockClass"/"ClassPath"; runs DoModal;
// and on IDOK reads the saved values (and a new chance's key) from m_Params. IDOK means the
// write succeeded. Lives on the stack of the handler that shows it.

#include "platform/win/Dialog.h"
#include "shared/settings/IniDocument.h"
#include "shared/views/EditedRecord.h"

class CDbConnection;

class CStockChanceEditDlg : public CDialog
{
public:
    enum { IDD = 193 };
    enum : UINT { IDC_CHOOSE_CLASS = 1004, IDC_CHOOSE_PROVIDER = 1009 };

    CStockChanceEditDlg();
    ~CStockChanceEditDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CIniDocument m_Params;
    CDbConnection* m_pConnection = nullptr;

    static void RegisterTemplate();
    // After OK: whether the chance was given a category chosen with 选择..., which moves it.
    bool ClassChosen() const { return m_bClassChosen; }

private:
    void LoadProvider(int nCustomerId);
    void ChooseClass();
    // The form has no button for it; reached by its command id.
    void ChooseProvider();
    // Fills the boxes from the stored chance; 1, or 0 after saying why it cannot be read.
    int Load(int nKeyId);
    void Insert();
    int Update();
    // Holds the provider and the category named (0: none) in the saving transaction; false
    // with error set when one is gone or cannot be read.
    bool HoldParents(int nProviderId, int nClassId, std::string& error);
    // Name, price and comment from the boxes, into m_Params as well.
    void CollectFields(std::string& name, double& price, std::string& comment);

    CEditedRecord m_record;
    bool m_bClassChosen = false;
    bool m_bProviderChosen = false;
};
