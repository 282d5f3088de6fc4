// The contact record dialog on a real database: a new contact of a customer with its key
// read back, an edit that keeps the customer, a typed kind, a vanished record.
#include "records/ContactEditDlg.h"

#include "tests/support/DatabaseTest.h"

#include <QTest>

namespace {
// The tests below the kBoxes table use these ids as bare numbers: 1012 is the name box, 1126 the
// phone box, 1002 the customer name and 1009 the kind. An id that changes in the dialog has to
// change in both places.
enum : UINT {
    IDC_CUSTOMERNAME = 1002,
    IDC_PHONE = 1126,
    IDC_NETCODECLASS = 1009,
    IDC_KEYID = 1005,
    IDC_NAME = 1012
};
}

// Each test sets up a dialog object, passes it to Run with a lambda that plays the user, and then
// compares three things: the result of DoModal, the values left in m_Params and the row in
// ContactData. Customers 17 and 18 are stored before every test, so a contact given the wrong
// customer shows up as the other number.
class ContactEditDlgTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        Exec("insert into CustomerData(KeyId, CustomerName) values (17, '华东贸易'), (18, '江南机电')");
    }
    // Runs the dialog; `drive` fills it in and presses OK (or not).
    INT_PTR Run(CContactEditDlg& dlg, const std::function<void(CDialog&)>& drive)
    {
        dlg.m_pConnection = &m_db;
        // The hook keeps `drive` by reference, so it is good only while Run is active. A test that
        // opens a second dialog calls Run again, which installs a fresh hook.
        m_hooks->modalDialog = [&](CDialog& d) {
            drive(d);
            // This value counts only when the dialog has not ended itself. After an accepted OK
            // the tests get IDOK from Run although the hook returns IDCANCEL; after a refused OK
            // they do not.
            return IDCANCEL;
        };
        return dlg.DoModal();
    }
    // The click is handled before mouseClick returns, so a lambda can look at the dialog's state
    // and at the database directly after it.
    static void PressOk(CDialog& d) { QTest::mouseClick(d.GetDlgItem(IDOK)->GetSafeHwnd(), Qt::LeftButton); }
};

TEST_F(ContactEditDlgTest, ANewContactBelongsToItsCustomerAndGetsItsKeyBack)
{
    // Key 40 is the highest one stored, so the new contact is expected at 41. This row belongs to
    // customer 18, which keeps it apart from the new one of customer 17.
    Exec("insert into ContactData(KeyId, Name, CustomerId) values (40, 'old', 18)");
    CContactEditDlg dlg;
    // A customer id without a KeyId in m_Params starts a new contact. With a KeyId the dialog
    // opens the stored record, as the editing tests do.
    dlg.m_nCustomerId = 17;
    std::string shownCustomer;
    INT_PTR result = Run(dlg, [&](CDialog& d) {
        shownCustomer = d.GetDlgItemText(IDC_CUSTOMERNAME);
        d.SetDlgItemText(IDC_NAME, "王五");
        d.GetDlgItem(IDC_NETCODECLASS)->SetWindowText("Skype"); // not in the list: kept as typed
        PressOk(d);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(shownCustomer, "华东贸易");
    // m_Params carries the result back to the caller: after OK it holds the key given by the
    // database and the values typed.
    EXPECT_STREQ(dlg.m_Params.GetString(".", "KeyId"), "41");
    EXPECT_STREQ(dlg.m_Params.GetString(".", "Name"), "王五");
    // In SQL a null operand makes the whole || text null, so this one comparison also requires
    // that none of the four columns is null.
    EXPECT_EQ(
        Column(
            "select Name || '|' || CustomerId || '|' || CustomerName || '|' || NetCodeClass from ContactData "
            "where KeyId=41"),
        "王五|17|华东贸易|Skype");
}

TEST_F(ContactEditDlgTest, ANewContactWithoutAChosenKindStoresNone)
{
    CContactEditDlg dlg;
    dlg.m_nCustomerId = 17;
    // The start value differs from the expected empty text, so the check on shownKind fails if the
    // lambda did not run.
    std::string shownKind = "?";
    INT_PTR result = Run(dlg, [&](CDialog& d) {
        shownKind = d.GetDlgItemText(IDC_NETCODECLASS);
        d.SetDlgItemText(IDC_NAME, "赵六");
        PressOk(d);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(shownKind, "");
    // With coalesce a null and an empty kind count as the same, so the test leaves open which of
    // the two is stored.
    EXPECT_EQ(Column("select coalesce(NetCodeClass, '') from ContactData where Name='赵六'"), "");
}

TEST_F(ContactEditDlgTest, EditingKeepsTheCustomerAndReportsAVanishedRecord)
{
    Exec("insert into ContactData(KeyId, Name, CustomerId, CustomerName, Phone, NetCodeClass) "
         "values (5, 'Li', 17, '华东贸易', '021-1', '贸易通')");
    CContactEditDlg dlg;
    // Only the key is handed over. The customer id is not set on the dialog, so the 17 expected
    // after saving has to come from the stored record.
    dlg.m_Params.SetInt(".", "KeyId", 5);
    std::string key, kind;
    INT_PTR result = Run(dlg, [&](CDialog& d) {
        key = d.GetDlgItemText(IDC_KEYID);
        kind = d.GetDlgItemText(IDC_NETCODECLASS);
        // The name box accepts another customer's name, but the link is the id: CustomerId stays
        // 17 whatever the text says.
        d.SetDlgItemText(IDC_CUSTOMERNAME, "别的客户");
        d.SetDlgItemText(IDC_PHONE, "021-99");
        PressOk(d);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(key, "5");
    EXPECT_EQ(kind, "贸易通");
    EXPECT_EQ(Column("select CustomerId || '|' || Phone from ContactData where KeyId=5"), "17|021-99");
    EXPECT_STREQ(dlg.m_Params.GetString(".", "Phone"), "021-99");

    // Removed while the dialog was open: OK says so and the dialog stays.
    CContactEditDlg gone;
    gone.m_Params.SetInt(".", "KeyId", 5);
    bool stillOpen = false;
    result = Run(gone, [&](CDialog& d) {
        // The row goes away after the dialog has loaded it, so opening succeeds and the loss is
        // first noticed when OK is pressed.
        Exec("delete from ContactData where KeyId=5");
        PressOk(d);
        // This is read inside the hook because Run yields IDCANCEL in the end either way, and that
        // result alone would not show whether the dialog had already closed on OK.
        stillOpen = d.IsModal() && d.GetModalResult() != IDOK;
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(m_messages, std::vector<std::string> { "指定的数据不存在!" });
}

TEST_F(ContactEditDlgTest, ARecordThatCannotBeReadIsNeverOfferedForSaving)
{
    // ContactData is empty here, so key 99 finds nothing. The second key is no number at all,
    // which is why it is set with SetString.
    for (const char* key : { "99", "1 or 1=1" }) {
        m_messages.clear();
        CContactEditDlg dlg;
        dlg.m_Params.SetString(".", "KeyId", key);
        INT_PTR result = Run(dlg, [](CDialog&) {});
        EXPECT_EQ(result, IDCANCEL) << key;
        // The lambda does nothing, so IDCANCEL could come from the hook as well; the message is
        // what shows that the record was refused.
        EXPECT_EQ(m_messages, std::vector<std::string> { "指定的数据不存在!" }) << key;
    }
    EXPECT_EQ(Column("select count(*) from ContactData"), "0");
}

namespace {
// A text of exactly `chars` characters: 乗 (0x81 0x5C: its trail byte is "\\"), quotes and a
// percent sign.
std::string GbkText(size_t chars)
{
    // The two-byte character stands before each quote and the percent sign, so code that takes its
    // second byte for a backslash would misread what follows. GbkText(50) is eight full cycles and
    // two characters more: 25 two-byte and 25 one-byte characters, 75 bytes in all.
    const char* cycle[] = { "乗", "'", "乗", "%", "乗", "\"" };
    std::string text;
    for (size_t i = 0; i < chars; ++i)
        text += cycle[i % 6];
    return text;
}
struct Box
{
    // `id` names the control and `field` the column of ContactData, which is pasted into the
    // select statements. `limit` counts characters, not bytes.
    UINT id;
    const char* field;
    size_t limit;
};
const Box kBoxes[] = { { 1012, "Name", 50 },   { 1002, "CustomerName", 100 }, { 1003, "Mobile", 100 },
                       { 1126, "Phone", 100 }, { 1125, "Email", 255 },        { 1006, "ICQ", 50 },
                       { 1009, "NetCodeClass", 50 }, { 1007, "NetCode", 100 } };
} // namespace

TEST_F(ContactEditDlgTest, EveryFieldAtItsLimitSurvivesAddReopenAndSaveUnchanged)
{
    CContactEditDlg dlg;
    dlg.m_nCustomerId = 17;
    ASSERT_EQ(Run(dlg, [&](CDialog& d) {
        // The customer name box is overwritten too, so CustomerName no longer matches customer 17
        // while CustomerId still has to be 17.
        for (const Box& b : kBoxes)
            d.GetDlgItem(b.id)->SetWindowText(GbkText(b.limit));
        PressOk(d);
    }), IDOK) << (m_messages.empty() ? "" : m_messages.front());
    const std::string key = dlg.m_Params.GetString(".", "KeyId");
    for (const Box& b : kBoxes)
        EXPECT_EQ(Column(std::string("select ") + b.field + " from ContactData where KeyId=" + key), GbkText(b.limit)) << b.field;
    EXPECT_EQ(Column("select CustomerId from ContactData where KeyId=" + key), "17");

    // The second round opens what the first one saved, so a save that alters the text is caught in
    // the column and again in the boxes.
    for (int round = 0; round < 2; ++round) {
        CContactEditDlg again;
        again.m_Params.SetString(".", "KeyId", key);
        std::map<std::string, std::string> shown;
        ASSERT_EQ(Run(again, [&](CDialog& d) {
            // Nothing is typed in these rounds: OK writes back exactly what the dialog loaded, and
            // the texts are copied before that.
            for (const Box& b : kBoxes)
                shown[b.field] = d.GetDlgItem(b.id)->GetWindowText();
            PressOk(d);
        }), IDOK) << round;
        for (const Box& b : kBoxes) {
            EXPECT_EQ(shown[b.field], GbkText(b.limit)) << b.field;
            EXPECT_EQ(Column(std::string("select ") + b.field + " from ContactData where KeyId=" + key), GbkText(b.limit)) << b.field;
        }
        EXPECT_EQ(Column("select CustomerId from ContactData where KeyId=" + key), "17");
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(ContactEditDlgTest, AFieldOnePastItsLimitIsRefusedAndNothingIsStored)
{
    // This row is the witness for both halves: the count has to stay 1 after each refused add, and
    // its phone has to stay 021-1 after each refused edit.
    Exec("insert into ContactData(KeyId, Name, CustomerId, Phone) values (5, 'Li', 17, '021-1')");
    for (const Box& b : kBoxes) {
        m_messages.clear();
        CContactEditDlg added;
        added.m_nCustomerId = 17;
        INT_PTR result = Run(added, [&](CDialog& d) {
            d.GetDlgItem(b.id)->SetWindowText(GbkText(b.limit + 1));
            PressOk(d);
        });
        EXPECT_NE(result, IDOK) << b.field;
        EXPECT_EQ(m_messages.size(), 1u) << b.field;
        EXPECT_EQ(Column("select count(*) from ContactData"), "1") << b.field;

        m_messages.clear();
        CContactEditDlg edited;
        edited.m_Params.SetInt(".", "KeyId", 5);
        result = Run(edited, [&](CDialog& d) {
            // A valid change goes along with the overlong text, so saving only the fields that fit
            // would leave 021-2 behind. When the box under test is the phone itself, the second
            // text replaces this one.
            d.SetDlgItemText(1126, "021-2");
            d.GetDlgItem(b.id)->SetWindowText(GbkText(b.limit + 1));
            PressOk(d);
        });
        EXPECT_NE(result, IDOK) << b.field;
        EXPECT_EQ(m_messages.size(), 1u) << b.field;
        EXPECT_EQ(Column("select Phone from ContactData where KeyId=5"), "021-1") << b.field;
    }
}

TEST_F(ContactEditDlgTest, BlanksStayBlankAndANewContactOfAVanishedCustomerIsRefused)
{
    Exec("insert into ContactData(KeyId, Name, CustomerId, Phone, Email) values (5, 'Li', 17, '021-1', 'a@b')");
    CContactEditDlg edited;
    edited.m_Params.SetInt(".", "KeyId", 5);
    ASSERT_EQ(Run(edited, [&](CDialog& d) {
        d.SetDlgItemText(1126, "");
        d.SetDlgItemText(1125, " ");
        PressOk(d);
    }), IDOK);
    // The brackets make blanks visible and coalesce would print the word null. The expected [][ ]
    // therefore means that the emptied phone is stored as an empty text and the mail keeps its
    // single blank.
    EXPECT_EQ(Column("select '[' || coalesce(Phone, 'null') || '][' || Email || ']' from ContactData where KeyId=5"), "[][ ]");

    CContactEditDlg added;
    added.m_nCustomerId = 18;
    INT_PTR result = Run(added, [&](CDialog& d) {
        // The customer still exists when the dialog opens and is gone by the time OK is pressed,
        // so the check has to take place at saving.
        Exec("delete from CustomerData where KeyId=18");
        d.SetDlgItemText(1012, "王五");
        PressOk(d);
    });
    EXPECT_NE(result, IDOK);
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(Column("select count(*) from ContactData where CustomerId=18"), "0");
}

TEST_F(ContactEditDlgTest, AKindThatStartsLikeAListedOneIsShownAndSavedAsStored)
{
    // MS and 淘宝 are beginnings of MSN and 淘宝旺旺, msn differs from MSN in case only, and the last
    // kind has a trailing blank. A list lookup by prefix or without regard to case would show the
    // longer entry, and the untouched OK would then store it.
    for (const char* kind : { "MS", "淘宝", "msn", "贸易通 " }) {
        // Every round inserts key 5 again, so the row of the round before has to go first.
        Exec(std::string("delete from ContactData"));
        Exec(std::string("insert into ContactData(KeyId, Name, CustomerId, NetCodeClass) values (5, 'Li', 17, '") + kind + "')");
        CContactEditDlg dlg;
        dlg.m_Params.SetInt(".", "KeyId", 5);
        std::string shown;
        ASSERT_EQ(Run(dlg, [&](CDialog& d) {
            shown = d.GetDlgItemText(IDC_NETCODECLASS);
            PressOk(d);
        }), IDOK) << kind;
        EXPECT_EQ(shown, kind);
        EXPECT_EQ(Column("select NetCodeClass from ContactData where KeyId=5"), kind);
    }
}
