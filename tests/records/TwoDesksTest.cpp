// Two desks editing one record through the record dialogs: the later save of an older form
// never wipes the other desk's change; it says so and offers to read the record again, and
// a record removed meanwhile is reported, not re-saved.
#include "records/ContactEditDlg.h"
#include "records/CustomerEditDlg.h"
#include "records/FollowUpEditDlg.h"
#include "records/OrderEditDlg.h"
#include "records/PurchaseEditDlg.h"
#include "records/StockChanceEditDlg.h"
#include "tests/support/TwoDesks.h"

#include <QApplication>

#include <ostream>
#include <type_traits>

namespace {

// One row of the table that drives the two parameterized tests: how record 5 gets stored, how its
// dialog is built, and one edit for either desk. In a row the two edits must go to different
// columns, or the later save would hide whether the earlier one survived.
struct DialogCase
{
    const char* name;
    const char* table;
    std::vector<const char*> setup; // record 5 and what it needs
    // A plain function pointer, since the table is filled before there is a frame. The frame is
    // passed when a test runs, and what comes back still waits for a connection.
    TwoDesks::MakeDialog (*make)(CWnd* pFrame);
    // The text is typed into a box and later compared with the column read back as text, so a
    // number has to be given in the form the database returns, such as "9.5" for Price.
    TwoDesks::Edit other; // desk B's change
    const char* otherColumn;
    TwoDesks::Edit own; // desk A's change
    const char* ownColumn;
};

// Names the case in failure reports instead of its bytes.
void PrintTo(const DialogCase& c, std::ostream* os)
{
    *os << c.name;
}

// A dialog of the class on record 5 of the desk's connection.
template <class Dlg> TwoDesks::MakeDialog Make(CWnd* pFrame)
{
    // The frame is bound now and the connection comes with the call, so one maker can build the
    // dialog for whichever desk's connection it is given.
    return [pFrame](CDbConnection* pDb) -> std::unique_ptr<CDialog> {
        std::unique_ptr<Dlg> dlg;
        // The choice falls at compile time and the other branch is not instantiated, so a class
        // without a CWnd* constructor still compiles. A class that offers both constructors gets
        // the frame.
        if constexpr (std::is_constructible_v<Dlg, CWnd*>)
            dlg = std::make_unique<Dlg>(pFrame);
        else
            dlg = std::make_unique<Dlg>();
        dlg->m_pConnection = pDb;
        // The key must match the row the setup inserts. It is in place before DoModal, when the
        // dialog can look for the record to load.
        dlg->m_Params.SetInt(".", "KeyId", 5);
        return dlg;
    };
}

// A new dialog is covered by adding a row. Its setup has to store KeyId 5, because Make and Stored
// both use that key, and its name has to be unique, because it becomes part of the test's name.
const DialogCase kDialogs[] = {
    { "customer", "CustomerData", { "insert into CustomerData(KeyId, CustomerName) values (5, '华东贸易')" },
        Make<CCustomerEditDlg>, { 1126, "021-5555" }, "Phone", { 1045, "南京路1号" }, "Address" },
    { "contact", "ContactData", { "insert into ContactData(KeyId, CustomerId, Name) values (5, 1, '王五')" },
        Make<CContactEditDlg>, { 1126, "021-6666" }, "Phone", { 1125, "w@x.test" }, "Email" },
    { "trace", "TraceData", { "insert into TraceData(KeyId, CustomerId, Title) values (5, 1, '回访')" },
        Make<CTraceEditDlg>, { 1024, "再次回访" }, "Title", { 1010, "赵六" }, "Contact" },
    { "track plan", "TrackPlan", { "insert into TrackPlan(KeyId, CustomerId, Title) values (5, 1, '计划')" },
        Make<CTrackPlanEditDlg>, { 1007, "带样品" }, "Comment", { 1024, "上门" }, "Title" },
    { "stock chance", "StockChance", { "insert into StockChance(KeyId, Name, Price) values (5, '纸', 3)" },
        Make<CStockChanceEditDlg>, { 1008, "9.5" }, "Price", { 1007, "含运费" }, "Comment" },
    { "purchase", "PurchaseData",
        { "insert into PurchaseData(KeyId, CustomerId, StockName, Quantity) values (5, 1, '墨盒', 1)" },
        Make<CPurchaseEditDlg>, { CPurchaseEditDlg::IDC_QUANTITY, "3" }, "Quantity",
        { CPurchaseEditDlg::IDC_SERIALCODE, "SN-9" }, "SerialCode" },
    // Desk B changes a user-defined field: those count as much as the form's own boxes.
    { "order", "OrderData",
        { "alter table OrderData add d1 VARCHAR(50)",
            "insert into CustomizeField (TableName, FieldName, Caption, DataType, Nullable) values "
            "('OrderData', 'd1', '合同号', 200, 1)",
            "insert into OrderData(KeyId, CustomerId, CustomerName) values (5, 1, '华东贸易')" },
        Make<COrderEditDlg>, { CCustomizeFieldPanel::IDC_FIRST_FIELD, "HT-7" }, "d1",
        { COrderEditDlg::IDC_SERIALCODE, "SN-1" }, "SerialCode" },
};

} // namespace

class RecordDialogsOnTwoDesksTest : public DatabaseTest, public ::testing::WithParamInterface<DialogCase>
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // m_desks is built from the fixture before any SetUp has run, so opening the second desk
        // waits until the base class has done its part.
        m_desks.Open();
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 600), nullptr, 0));
        // The statements run in the order listed. The order case depends on it: column d1 is added
        // and described in CustomizeField before the record is stored and the dialog opens.
        for (const char* sql : GetParam().setup)
            Exec(sql);
    }
    void TearDown() override
    {
        m_frame.DestroyWindow();
        // No event loop runs here, so objects waiting for deleteLater would stay alive. They are
        // deleted now, before the base class takes down what they may still use.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DatabaseTest::TearDown();
    }
    std::string Stored(const char* column)
    {
        return Column(std::string("select ") + column + " from " + GetParam().table + " where KeyId=5");
    }

    CWnd m_frame;
    TwoDesks m_desks { *this };
};

// In the customer case desk B stores Phone 021-5555 while desk A, whose form was loaded earlier,
// types an Address. A's first OK is answered No and its second Yes; after the reload A types the
// Address again and saves, and the record ends with both values.
TEST_P(RecordDialogsOnTwoDesksTest, AChangeMadeMeanwhileIsOfferedForReloadNeverOverwritten)
{
    const DialogCase& c = GetParam();
    TwoDesks::Outcome out = m_desks.EditOnBoth(c.make(&m_frame), c.other, c.own);
    // B has to succeed first, as without its change A's save would meet no conflict and the
    // questions below would not come.
    EXPECT_EQ(out.resultB, IDOK);
    // No: nothing written, the typing kept; Yes: the other desk's value is shown.
    EXPECT_EQ(
        m_messages, (std::vector<std::string> { TwoDesks::kChangedQuestion, TwoDesks::kChangedQuestion }));
    EXPECT_EQ(out.ownAfterNo, c.own.text);
    EXPECT_EQ(out.otherAfterReload, c.other.text);
    // Typed again after the reload and saved: both desks' changes are kept.
    EXPECT_EQ(out.resultA, IDOK);
    // This is where a save of the whole outdated form would show: in the purchase case Quantity
    // would be back at 1 instead of 3.
    EXPECT_EQ(Stored(c.otherColumn), c.other.text);
    EXPECT_EQ(Stored(c.ownColumn), c.own.text);
}

TEST_P(RecordDialogsOnTwoDesksTest, ARecordRemovedMeanwhileIsReportedAndNotWrittenAgain)
{
    const DialogCase& c = GetParam();
    std::string typed;
    // The hook acts as the user once the dialog is up, so the delete falls between A's loading of
    // the record and A's OK. It has no where clause, which lets the final count of 0 prove that
    // nothing was inserted again.
    m_hooks->modalDialog = [&](CDialog& d) {
        EXPECT_EQ(m_desks.m_other.Execute(std::string("delete from ") + c.table), 1)
            << m_desks.m_other.m_strError;
        TwoDesks::Type(d, c.own);
        TwoDesks::Ok(d);
        // Read after OK, to show that the refused save left the typing in its box. It has to be
        // copied here, because the dialog is a temporary that is gone once the DoModal statement
        // ends.
        typed = d.GetDlgItemText(c.own.box);
        return TwoDesks::kStillOpen;
    };
    EXPECT_EQ(c.make(&m_frame)(&m_db)->DoModal(), TwoDesks::kStillOpen);
    EXPECT_EQ(m_messages, std::vector<std::string> { "指定的数据不存在!" });
    EXPECT_EQ(typed, c.own.text);
    EXPECT_EQ(Column(std::string("select count(*) from ") + c.table), "0");
}

// Test names may hold letters, digits and underscores, so blanks are replaced: "track plan" runs
// as track_plan.
INSTANTIATE_TEST_SUITE_P(Dialogs, RecordDialogsOnTwoDesksTest, ::testing::ValuesIn(kDialogs),
    [](const ::testing::TestParamInfo<DialogCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

// A new record for customer 1, whom desk B removes while desk A's dialog is open: A's OK
// writes nothing and says so, on every dialog that adds a record for a customer.
class NewRecordOfARemovedCustomerTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_desks.Open();
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 600), nullptr, 0));
        Exec("insert into CustomerData(KeyId, CustomerName, Category) values (1, '丙公司', '供应商')");
    }
    void TearDown() override
    {
        m_frame.DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DatabaseTest::TearDown();
    }
    // Sets the customer but no KeyId, so the dialog opens for a new record. It works for classes
    // that have an m_nCustomerId member.
    template <class Dlg> std::unique_ptr<CDialog> ForCustomer()
    {
        auto dlg = std::make_unique<Dlg>();
        dlg->m_pConnection = &m_db;
        dlg->m_nCustomerId = 1;
        return dlg;
    }
    CWnd m_frame;
    TwoDesks m_desks { *this };
};

TEST_F(NewRecordOfARemovedCustomerTest, NothingIsWrittenAndTheDialogSaysTheCustomerIsGone)
{
    struct Case
    {
        const char* table;
        // A std::function, unlike the pointer in DialogCase, because these makers capture the
        // fixture.
        std::function<std::unique_ptr<CDialog>()> make;
        TwoDesks::Edit typed;
    };
    // This dialog is given its customer through m_Params, with the name beside the key, so
    // ForCustomer does not fit it.
    auto stockChance = [this] {
        auto dlg = std::make_unique<CStockChanceEditDlg>();
        dlg->m_pConnection = &m_db;
        dlg->m_Params.SetInt(".", "CustomerId", 1);
        dlg->m_Params.SetString(".", "CustomerName", "丙公司");
        return std::unique_ptr<CDialog>(std::move(dlg));
    };
    const Case cases[] = {
        { "ContactData", [this] { return ForCustomer<CContactEditDlg>(); }, { 1126, "021-6666" } },
        { "OrderData", [this] { return ForCustomer<COrderEditDlg>(); }, { COrderEditDlg::IDC_SERIALCODE, "SN-1" } },
        { "PurchaseData", [this] { return ForCustomer<CPurchaseEditDlg>(); },
            { CPurchaseEditDlg::IDC_SERIALCODE, "SN-9" } },
        { "TraceData", [this] { return ForCustomer<CTraceEditDlg>(); }, { 1024, "回访" } },
        { "TrackPlan", [this] { return ForCustomer<CTrackPlanEditDlg>(); }, { 1024, "上门" } },
        { "StockChance", stockChance, { 1007, "含运费" } },
    };
    for (const Case& c : cases) {
        // The first round finds the customer stored by SetUp; later rounds find it deleted by the
        // round before. The condition covers both without a duplicate key.
        Exec("insert into CustomerData(KeyId, CustomerName, Category) select 1, '丙公司', '供应商' where not exists "
             "(select 1 from CustomerData where KeyId=1)");
        // Messages pile up within one test, so without this the second round would compare two
        // messages with the one expected.
        m_messages.clear();
        bool openAfterOk = false;
        m_hooks->modalDialog = [&](CDialog& d) {
            EXPECT_EQ(m_desks.m_other.Execute("delete from CustomerData where KeyId=1"), 1) << m_desks.m_other.m_strError;
            TwoDesks::Type(d, c.typed);
            TwoDesks::Ok(d);
            // The handle is checked first, so a dialog that OK has destroyed counts as closed and
            // its window is not asked for its state.
            openAfterOk = d.GetSafeHwnd() && d.IsWindowVisible();
            return TwoDesks::kStillOpen;
        };
        EXPECT_EQ(c.make()->DoModal(), TwoDesks::kStillOpen) << c.table;
        EXPECT_TRUE(openAfterOk) << c.table;
        EXPECT_EQ(m_messages, std::vector<std::string> { "指定的数据不存在!" }) << c.table;
        EXPECT_EQ(Column(std::string("select count(*) from ") + c.table), "0") << c.table;
    }
}

class RecordDialogMessagesTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_desks.Open();
        // The message hook runs on the thread that did the save, so a lock still held there could
        // not be released while desk B waits. A short wait makes such a failure show quickly.
        m_desks.m_other.m_pConnection->SetBusyTimeout(50);
    }
    TwoDesks m_desks { *this };
};

// A save that fails tells why only after its transaction ended: another desk can write
// while the message is read, and nothing of the failed save is kept.
TEST_F(RecordDialogMessagesTest, AFailedSaveHoldsNoOtherDeskWhileItsMessageIsRead)
{
    Exec("insert into CustomerData(KeyId, CustomerName) values (5, '华东贸易')");
    // The refusal depends on the new Address, so storing and loading the record work and the
    // failure comes at the save.
    RefuseWrites("refuse", "update", "CustomerData", "new.Address='坏'", "refused");
    // Stays -1 if no message box appears, which keeps that apart from a write that was tried and
    // failed.
    int otherDeskWrote = -1;
    m_hooks->messageBox = [&](const win::MessageBoxRequest& r) {
        m_messages.push_back(r.text);
        otherDeskWrote = m_desks.m_other.Execute("insert into PayMode(Name) values ('现金')");
        return IDOK;
    };
    CCustomerEditDlg dlg;
    dlg.m_pConnection = &m_db;
    dlg.m_Params.SetInt(".", "KeyId", 5);
    m_hooks->modalDialog = [&](CDialog& d) {
        d.SetDlgItemText(1045, "坏");
        TwoDesks::Ok(d);
        return TwoDesks::kStillOpen;
    };
    EXPECT_EQ(dlg.DoModal(), TwoDesks::kStillOpen);
    // Stops the test here if there is no message, as the next line reads the first one.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(OnlyInTrace(m_messages[0], "refused")) << m_messages[0];
    EXPECT_EQ(otherDeskWrote, 1) << m_desks.m_other.m_strError;
    // The insert named no Address, so it must still be null; a stored 坏 or an empty text would
    // give 0.
    EXPECT_EQ(Column("select Address is null from CustomerData where KeyId=5"), "1");
}
