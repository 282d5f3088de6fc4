#pragma once
// The common body of the customer tab pages that list one kind of record of the customer
// (track plans, communication records, sales, purchases, stock chances): newest first,
// added, edited and removed through the table's record dialog. A new record goes on top
// without a re-query; removed rows leave the grid without one. A double click or right
// click does nothing.
// The tabs write m_pConnection and m_nCustomerId before the window exists and call
// SetCustomer to load.

#include "shared/views/RecordListView.h"

#include <functional>

class CCustomerRecordPage : public CRecordListView
{
public:
    CCustomerRecordPage();
    ~CCustomerRecordPage() override;

    // Shows the records of the customer; a key below 1 shows none. Returns 1.
    int SetCustomer(int nCustomerId);

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    int m_nCustomerId = -1;

protected:
    using SavedRecord = std::function<void(CIniDocument&)>;
    // Runs the table's record dialog for a new record of m_nCustomerId (key 0) or for the
    // record nKeyId, and hands its result document to saved after OK.
    virtual void RunRecordDialog(int nKeyId, const SavedRecord& saved) = 0;

    // Nothing is loaded until the tabs name a customer.
    void FirstLoad() override { }
    void AddRecord();
    void EditRecord();
    // True when the user may change the page's records; else the refusal was shown.
    bool MayChange() const;

    const char* m_noSelectionToEdit = "请选择要编辑的信息!";
    // The named right adding, editing and removing need (null: none).
    const char* m_changeRight = nullptr;
};

// The page "沟通记录": the customer's communication records.
class CCustomerTraceView : public CCustomerRecordPage
{
public:
    CCustomerTraceView();

protected:
    void RunRecordDialog(int nKeyId, const SavedRecord& saved) override;
};

// The page "跟踪计划": the customer's track plans, in order of planned time.
class CTrackPlanView : public CCustomerRecordPage
{
public:
    CTrackPlanView();

protected:
    void RunRecordDialog(int nKeyId, const SavedRecord& saved) override;
};

// The page "销售记录": the customer's orders. Changing them takes the right "添加订单";
// "帐号通知" mails the account of the selected order to the customer.
class CCustomerOrderView : public CCustomerRecordPage
{
public:
    CCustomerOrderView();

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void RunRecordDialog(int nKeyId, const SavedRecord& saved) override;
    void SendAccountNotice();
};

// The page "采购记录": what the customer supplied as a provider.
class CCustomerPurchaseView : public CCustomerRecordPage
{
public:
    CCustomerPurchaseView();

protected:
    void RunRecordDialog(int nKeyId, const SavedRecord& saved) override;
};

// The page "合作机会": the chances the customer offers as a provider.
class CCustomerStockView : public CCustomerRecordPage
{
public:
    CCustomerStockView();

protected:
    void RunRecordDialog(int nKeyId, const SavedRecord& saved) override;
};
