#pragma once
// The page "基本资料" of the customer tabs: a read-only card of one customer, label and
// value rows in a two-column grid, with buttons that reach the customer by short message
// (recorded as a trace), home page and mail. It never changes the customer record. The
// tabs write m_pConnection and m_nCustomerId before the window exists and call
// SetCustomer to fill the card.

#include "platform/win/GridCtrl.h"
#include "platform/win/Wnd.h"
#include "shared/ui/Layout.h"
#include "shared/ui/LayoutCtrl.h"

#include <string>
#include <vector>

class CDbConnection;
class CDbRecordset;

class CCustomerAbstractView : public CWnd
{
public:
    enum : UINT {
        ID_SEND_SMS = 32810,
        ID_SEND_MAIL = 32811,
        ID_VISIT_HOMEPAGE = 32817,
        ID_TOTAL = 32798,
        IDC_GRID = 10001,
    };

    CCustomerAbstractView();
    ~CCustomerAbstractView() override;

    // Refills the card; a key without a record leaves it empty. Returns 1.
    int SetCustomer(int nCustomerId);

    // The card's label and value texts for one CustomerData record (NULL as empty text).
    static std::vector<std::pair<std::string, std::string>> CardRows(CDbRecordset& rs);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CGridCtrl& GetGrid() { return m_wndGrid; }

    CDbConnection* m_pConnection = nullptr;
    int m_nCustomerId = -1;

protected:
    void SendSms();
    void VisitHomepage();
    void SendMail();

private:
    // Opens the customer's record: a failure is shown, no record ends silently; true when
    // the record is there.
    bool OpenCustomer(CDbRecordset& rs, const char* fields);

    CLayoutCtrl m_wndToolbar;
    CLayout m_layout;
    CGridCtrl m_wndGrid;
};
