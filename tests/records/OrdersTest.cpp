// The order list and the order record dialog on a real database and real widgets: a new
// order for a customer (key read back, customer stamped), the total button, the order and
// its user-defined fields kept together, stored list values kept, a vanished order, the
// handler restriction, the search with its remembered criteria, removal, the total and
// the definitions command.
#include "platform/win/ComboBox.h"
#include "records/OrderEditDlg.h"
#include "records/OrderListView.h"
#include "records/OrderSearchDlg.h"
#include "shared/lists/CustomizeDefineDlg.h"

#include "tests/support/RecordViewTest.h"

#include <QGuiApplication>
#include <QScreen>

#include <clocale>
#include <functional>

// Drives the order dialogs and list through the same messages a user causes, then checks the
// outcome in the grid, the message list and the database. A dialog runs inside its own modal call,
// so each test installs a body in the modal hook first and only then opens the dialog. Dialog
// tests go through RunOrder. List tests call Open before Keys, Command or Search, since those
// three use the view it stores. FillOrders supplies four orders whose months, handlers, products
// and banks differ enough for one criterion to pick out known keys.
class OrdersTest : public RecordViewTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the inserts below need its open database.
        RecordViewTest::SetUp();
        Exec("insert into CustomerData(KeyId, CustomerName, Handler, Email) values (12, '华东贸易', '张三', "
             "'a@x.test'), (13, '江南机电', '李四', '')");
        // AB and A are both listed so that a lookup by prefix could confuse them; a later test
        // stores A and expects exactly A.
        Exec("insert into ProductData(KeyId, Name) values (1, 'AB'), (2, 'A'), (3, '短信套餐')");
        Exec("insert into PayMode(KeyId, Name) values (1, '现金'), (2, '汇款')");
    }
    // Runs the order dialog (key 0: a new order for the customer) with the body inside it.
    int RunOrder(int key, int customer, const std::function<void(COrderEditDlg&)>& body,
        COrderEditDlg* pResult = nullptr)
    {
        // A fresh dialog for each run, so nothing typed in one run carries over to the next. It is
        // gone on return, which is why bodies copy box texts into the caller's variables.
        COrderEditDlg dlg(&m_frame);
        dlg.m_pConnection = &m_db;
        // Key 0 sets no KeyId at all, and the dialog then treats the order as new. For an existing
        // order callers pass customer 0, as the row holds its own customer.
        if (key)
            dlg.m_Params.SetInt(".", "KeyId", key);
        dlg.m_nCustomerId = customer;
        // The IDCANCEL returned here only counts when the body has not ended the dialog. After an
        // accepted Ok(d), DoModal still gives IDOK, so callers can tell a saved order from a
        // refused one by the result.
        m_hooks->modalDialog = [&](CDialog& d) {
            body(static_cast<COrderEditDlg&>(d));
            return IDCANCEL;
        };
        int result = dlg.DoModal();
        // Carries the key out of the dialog before it is destroyed. A missing KeyId becomes an
        // empty text, because a std::string cannot be built from a null pointer.
        if (pResult) {
            const char* k = dlg.m_Params.GetString(".", "KeyId");
            pResult->m_Params.SetString(".", "KeyId", k ? k : "");
        }
        return result;
    }
    static std::string ComboText(CDialog& d, UINT id)
    {
        // Gives an empty text for a missing control, a control that is no combo box, and a combo
        // box with no selection, so a failed lookup shows up as a plain mismatch in the caller's
        // comparison.
        auto* combo = dynamic_cast<CComboBox*>(d.GetDlgItem(id));
        return combo && combo->GetCurSel() >= 0 ? combo->GetLBText(combo->GetCurSel()) : "";
    }

    // One list at a time, as the view holder shows them.
    COrderListView& Open(const std::string& user)
    {
        // The old views go first, and m_view is set again at once, since it would otherwise still
        // point at the earlier view.
        m_views.clear();
        m_view = &OpenView<COrderListView>(user);
        return *m_view;
    }
    std::string Keys() { return GridKeys(m_view->GetGrid()); }
    // SendMessage returns only after the command has been handled, including any dialog it opened,
    // so callers can check the results on the next line.
    void Command(UINT id) { m_view->SendMessage(WM_COMMAND, id, 0); }
    // Types the criteria into the order search dialog and presses OK.
    void Search(const std::vector<std::pair<UINT, std::string>>& boxes)
    {
        // The answer has to be in place before the command, because the dialog opens and closes
        // within it. Boxes that are not named keep what the dialog remembered from the last
        // search, so a test must pass an empty text to drop an earlier criterion.
        AnswerWithOk(boxes);
        Command(COrderListView::ID_ORDER_SEARCH);
    }
    void FillOrders()
    {
        // Order 1 is the only one in October, the other three are in November. The totals add up
        // to 100.5. The doubled quote in order 4 is SQL escaping: the stored customer name holds
        // one quote, which tells it apart from order 3.
        Exec("insert into OrderData(KeyId, CustomerId, CustomerName, ProductName, SerialCode, Handler, "
             "FDTotal, "
             "Bank, FDTime) values "
             "(1, 12, '华东贸易', '短信套餐', 'acc1/pw', '张三', 10, '现金', '2023-10-02 10:00:00'),"
             "(2, 12, '华东贸易', 'AB', 'S-2', 'roded', 20.5, '汇款', '2023-11-02 10:00:00'),"
             "(3, 13, '江南机电', 'A', 'S-3', '张三', 30, '汇款', '2023-11-05 10:00:00'),"
             "(4, 13, '江南''机电', 'A', 'S-4', 'zhang', 40, '现金', '2023-11-06 10:00:00')");
    }

    // Does not own the view. It is null until Open has run.
    COrderListView* m_view = nullptr;
};

// Follows one new order from its preset boxes to the stored row. The defaults are read before
// anything is typed, and the checks run after the dialog has closed, on the copied texts.
TEST_F(OrdersTest, ANewOrderForACustomerIsStoredWithItsReadBackKeyAndStampsTheCustomer)
{
    // An order with key 40 is already there, so the new one must get 41. A key read back wrongly,
    // such as 1 or 0, would show.
    Exec("insert into OrderData(KeyId, CustomerId) values (40, 13)");
    std::string name, handler, quantity, carriage, time, total;
    COrderEditDlg result;
    int end = RunOrder(
        0, 12,
        [&](COrderEditDlg& d) {
            name = d.GetDlgItemText(COrderEditDlg::IDC_CUSTOMERNAME);
            handler = d.GetDlgItemText(COrderEditDlg::IDC_HANDLER);
            quantity = d.GetDlgItemText(COrderEditDlg::IDC_QUANTITY);
            carriage = d.GetDlgItemText(COrderEditDlg::IDC_CARRIAGE);
            time = d.GetDlgItemText(COrderEditDlg::IDC_TIME);
            d.SetDlgItemText(COrderEditDlg::IDC_PRICE, "12.5");
            d.SetDlgItemText(COrderEditDlg::IDC_QUANTITY, "3");
            d.SetDlgItemText(COrderEditDlg::IDC_CARRIAGE, "");
            // 12.5 * 3 with a blank carriage counted as 0 gives 37.50 in the box. The button is
            // clicked before the total is read, as the total is not computed by typing.
            QTest::mouseClick(d.GetDlgItem(COrderEditDlg::IDC_COMPUTE)->GetSafeHwnd(), Qt::LeftButton);
            total = d.GetDlgItemText(COrderEditDlg::IDC_TOTAL);
            // The -1 starts the search at the top of the list. SelectString takes the first entry
            // that begins with the text, and only one product begins with this one.
            dynamic_cast<CComboBox*>(d.GetDlgItem(COrderEditDlg::IDC_PRODUCT))->SelectString(-1, "短信套餐");
            d.SetDlgItemText(COrderEditDlg::IDC_SERIALCODE, "acc/pw");
            d.SetDlgItemText(COrderEditDlg::IDC_TIME, "2023-12-01 08:00:00");
            // Pictures are saved only when the environment variable names a folder. The grab comes
            // before Ok(d), while the form is still open.
            if (const char* dir = std::getenv("BRINDO_SHOTS"))
                d.GetSafeHwnd()->grab().save(QString::fromLocal8Bit(dir) + "/order_edit_dlg.png");
            Ok(d);
        },
        &result);
    EXPECT_EQ(end, IDOK);
    EXPECT_EQ(name, "华东贸易");
    EXPECT_EQ(handler, "张三");
    EXPECT_EQ(quantity, "1");
    EXPECT_EQ(carriage, "0");
    EXPECT_EQ(time, timetext::Now());
    EXPECT_EQ(total, "37.50");
    EXPECT_TRUE(m_messages.empty());
    // Joining with || gives NULL as soon as one part is NULL, so the bank, which was never chosen,
    // goes through coalesce. The numbers are read separately below, where 37.50 from the box comes
    // back as 37.5.
    EXPECT_EQ(Column("select KeyId||'|'||CustomerId||'|'||CustomerName||'|'||Handler||'|'||ProductName||'|'||"
                     "SerialCode||'|'||Quantity||'|'||coalesce(Bank,'')||'|'||FDTime from OrderData where KeyId<>40"),
        "41|12|华东贸易|张三|短信套餐|acc/pw|3||2023-12-01 08:00:00");
    EXPECT_EQ(Values("Price, Carriage, FDTotal", "OrderData where KeyId<>40"), "12.5|0|37.5");
    EXPECT_EQ(std::string(result.m_Params.GetString(".", "KeyId")), "41");
    // The customer's last time is the payment time typed into the order, not the time of saving.
    EXPECT_EQ(Column("select LastTime from CustomerData where KeyId=12"), "2023-12-01 08:00:00");
}

// Run under the C locale and under one that writes decimal commas: the boxes read the same.
class LocaleScope
{
public:
    // Called with a null name, setlocale only reports the current locale. The text it points to
    // may be overwritten by the next call, so it is copied into m_old before the switch in the
    // body.
    explicit LocaleScope(const char* name)
        : m_old(std::setlocale(LC_ALL, nullptr))
    {
        m_ok = std::setlocale(LC_ALL, name) != nullptr;
    }
    // Puts the former locale back even when an ASSERT leaves the test early, so later tests do not
    // run with decimal commas.
    ~LocaleScope() { std::setlocale(LC_ALL, m_old.c_str()); }
    // False when the system does not have the locale; setlocale then changes nothing. Tests must
    // check it, or they would run twice under the same locale without noticing.
    bool m_ok;

private:
    std::string m_old;
};

// Each case opens a new order, so an untouched total box is empty and a refused computation leaves
// it so.
TEST_F(OrdersTest, TheTotalButtonComputesWhatWasTypedOrRefusesTheBox)
{
    // total "" = refused: the box stays as it was and the message names the field.
    struct Case
    {
        const char* price;
        const char* quantity;
        const char* carriage;
        const char* total;
        const char* field;
    };
    // A blank price or carriage counts as 0: 0 * 5 + 2.5 = 2.50. 1.005 must give 1.01, although
    // the nearest double lies just below it and plain rounding would give 1.00. A comma is refused
    // in both locales, never read as a decimal or thousands sign. In the last case each box is
    // accepted alone, but 1e12 * 10 is too large for the total, so the message names the total.
    const Case cases[] = {
        { "12.5", "3", "", "37.50", "" },
        { "", " 5", "2.5", "2.50", "" },
        { "5200.50", "1", "0", "5200.50", "" },
        { "1.005", "1", "", "1.01", "" },
        { "12.5", "abc", "4", "", "数量" },
        { "3", "2x", "1", "", "数量" },
        { "3", "99999999999", "1", "", "数量" },
        { "1,5", "1", "", "", "价格" },
        { "1,500", "1", "", "", "价格" },
        { "1", "1", "1e308", "", "运费" },
        { "1e308", "10", "", "", "价格" },
        { "1e12", "10", "", "", "合计" },
    };
    for (const char* locale : { "C", "de_DE.UTF-8" }) {
        LocaleScope scope(locale);
        ASSERT_TRUE(scope.m_ok) << locale << " (scripts/setup.sh generates it)";
        for (const Case& c : cases) {
            // Messages pile up over the runs, and the check below counts exactly one for this
            // case.
            m_messages.clear();
            std::string total;
            RunOrder(0, 12, [&](COrderEditDlg& d) {
                d.SetDlgItemText(COrderEditDlg::IDC_PRICE, c.price);
                d.SetDlgItemText(COrderEditDlg::IDC_QUANTITY, c.quantity);
                d.SetDlgItemText(COrderEditDlg::IDC_CARRIAGE, c.carriage);
                // The low word holds the control id and the high word the notification, which is
                // what a real click on the button sends to its parent.
                d.SendMessage(WM_COMMAND, MAKEWPARAM(COrderEditDlg::IDC_COMPUTE, BN_CLICKED), 0);
                total = d.GetDlgItemText(COrderEditDlg::IDC_TOTAL);
            });
            const std::string what = std::string(locale) + ": " + c.price + " " + c.quantity + " " + c.carriage;
            EXPECT_EQ(total, c.total) << what;
            if (*c.field) {
                ASSERT_EQ(m_messages.size(), 1u) << what;
                // The blank after the name makes sure the whole field name is matched and not just
                // its beginning.
                EXPECT_NE(m_messages[0].find(std::string("字段 ") + c.field + " "), std::string::npos)
                    << what << ": " << m_messages[0];
            } else {
                EXPECT_TRUE(m_messages.empty()) << what;
            }
        }
    }
}

// OK must check every box before it writes. A refusal leaves the dialog open, so the run ends with
// the hook's IDCANCEL, and the order table is still empty.
TEST_F(OrdersTest, OkRefusesABoxItsFieldCannotHoldAndWritesNothing)
{
    struct Case
    {
        UINT box;
        const char* text;
        const char* field;
    };
    // inf is something C number parsing accepts, and 2023-02-30 has the right shape but is no day
    // of the calendar; both must still be refused.
    const Case cases[] = {
        { COrderEditDlg::IDC_QUANTITY, "99999999999", "数量" },
        { COrderEditDlg::IDC_QUANTITY, "1,5", "数量" },
        { COrderEditDlg::IDC_PRICE, "1,5", "价格" },
        { COrderEditDlg::IDC_PRICE, "1,500", "价格" },
        { COrderEditDlg::IDC_CARRIAGE, "1e308", "运费" },
        { COrderEditDlg::IDC_TOTAL, "inf", "合计" },
        { COrderEditDlg::IDC_TOTAL, "abc", "合计" },
        { COrderEditDlg::IDC_TIME, "not a date", "付款时间" },
        { COrderEditDlg::IDC_TIME, "2023-02-30", "付款时间" },
    };
    for (const char* locale : { "C", "de_DE.UTF-8" }) {
        LocaleScope scope(locale);
        ASSERT_TRUE(scope.m_ok) << locale;
        for (const Case& c : cases) {
            m_messages.clear();
            int end = RunOrder(0, 12, [&](COrderEditDlg& d) {
                // A valid price goes in first, so the box under test is the one that causes the
                // refusal. In the price cases the next line overwrites it.
                d.SetDlgItemText(COrderEditDlg::IDC_PRICE, "2");
                d.SetDlgItemText(c.box, c.text);
                Ok(d);
                EXPECT_TRUE(d.IsWindowVisible()) << c.text;
            });
            EXPECT_EQ(end, IDCANCEL) << c.text;
            EXPECT_EQ(Column("select count(*) from OrderData"), "0") << c.text;
            ASSERT_EQ(m_messages.size(), 1u) << c.text;
            EXPECT_NE(m_messages[0].find(std::string("字段 ") + c.field + " "), std::string::npos) << m_messages[0];
        }
    }
    // What the boxes' own examples hold is stored: leading blanks, a blank carriage.
    int end = RunOrder(0, 12, [&](COrderEditDlg& d) {
        d.SetDlgItemText(COrderEditDlg::IDC_PRICE, " 1234.5");
        d.SetDlgItemText(COrderEditDlg::IDC_QUANTITY, "  7");
        d.SetDlgItemText(COrderEditDlg::IDC_CARRIAGE, "");
        d.SetDlgItemText(COrderEditDlg::IDC_TOTAL, "");
        d.SetDlgItemText(COrderEditDlg::IDC_TIME, "2023-12-01");
        Ok(d);
    });
    EXPECT_EQ(end, IDOK);
    // The query needs no condition: the refused runs wrote nothing, so this is the only row. Blank
    // carriage and total are stored as 0, and a date without a time stays as typed.
    EXPECT_EQ(Values("Price, Quantity, Carriage, FDTotal, FDTime", "OrderData"), "1234.5|7|0|0|2023-12-01");
}

// The order row and the user-defined columns must succeed or fail as one. First a required field
// stops the save before any write, then the database refuses the field write itself.
TEST_F(OrdersTest, AnOrderAndItsUserDefinedFieldsAreWrittenTogetherOrNotAtAll)
{
    Exec("alter table OrderData add d1 VARCHAR(50)");
    // The last value, Nullable 0, makes the field required. Column and definition must exist
    // before the dialog opens, since the form builds its extra boxes from them.
    Exec("insert into CustomizeField (TableName, FieldName, Caption, DataType, Nullable) values "
         "('OrderData', 'd1', "
         "'合同号', 200, 0)");
    int opened = 0;
    int end = RunOrder(0, 12, [&](COrderEditDlg& d) {
        ++opened;
        Ok(d); // the required field is empty
        EXPECT_TRUE(d.IsWindowVisible());
        EXPECT_EQ(d.m_arrLastWarnings, std::vector<std::string> { "合同号不能为空\r\n" });
        EXPECT_EQ(Column("select count(*) from OrderData"), "0");
        d.SetDlgItemText(CCustomizeFieldPanel::IDC_FIRST_FIELD, "HT-7");
        Ok(d);
    });
    EXPECT_EQ(end, IDOK);
    EXPECT_EQ(Column("select d1 from OrderData"), "HT-7");

    // A refused user-defined field write takes the order row with it; the next OK inserts once.
    RefuseWrites("refuse", "update of d1", "OrderData", "new.d1='bad'", "refused");
    COrderEditDlg result;
    end = RunOrder(
        0, 13,
        [&](COrderEditDlg& d) {
            d.SetDlgItemText(CCustomizeFieldPanel::IDC_FIRST_FIELD, "bad");
            Ok(d);
            EXPECT_EQ(Column("select count(*) from OrderData where CustomerId=13"), "0");
            // The key box must be empty again after the refusal. If the dialog kept a key, the
            // next OK would try to update a row that no longer exists.
            EXPECT_EQ(d.GetDlgItemText(COrderEditDlg::IDC_KEYID), "");
            d.SetDlgItemText(CCustomizeFieldPanel::IDC_FIRST_FIELD, "good");
            Ok(d);
        },
        &result);
    EXPECT_EQ(end, IDOK);
    EXPECT_EQ(Column("select d1 from OrderData where CustomerId=13"), "good");
    // One message for two presses of OK: it belongs to the refused one.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(OnlyInTrace(m_messages[0], "refused"));
    EXPECT_EQ(Column("select LastTime from CustomerData where KeyId=13"), timetext::Now());
}

TEST_F(OrdersTest, AnEmptyUserDefinedFieldStaysEmptyOrTakesItsDefault)
{
    // Whole number, decimal and text that may be empty; two required numbers with defaults.
    struct Field
    {
        const char* name;
        int type;
        const char* column;
        int nullable;
        const char* defaultValue;
    };
    const Field fields[] = {
        { "d1", 3, "Integer", 1, "" }, { "d2", 5, "Double", 1, "" }, { "d3", 200, "VARCHAR(50)", 1, "" },
        { "d4", 3, "Integer", 0, "5" }, { "d5", 5, "Double", 0, "2.5" },
    };
    for (const Field& f : fields) {
        Exec(std::string("alter table OrderData add ") + f.name + " " + f.column);
        Exec(std::string("insert into CustomizeField (TableName, FieldName, Caption, DataType, Nullable, DefaultValue) "
                         "values ('OrderData', '") + f.name + "', '字段" + f.name + "', " + std::to_string(f.type) + ", "
             + std::to_string(f.nullable) + ", '" + f.defaultValue + "')");
    }
    // Each field as stored: "NULL" for no value.
    auto stored = [this, &fields](int key) {
        // Joins the five fields with | in the order of the table above, so one comparison covers
        // the whole row.
        std::string out;
        for (const Field& f : fields) {
            const std::string where = "OrderData where KeyId=" + std::to_string(key);
            // NULL is asked for in SQL, because an empty text and no value would otherwise look
            // alike, and the checks below tell them apart.
            const bool null = Column("select count(*) from " + where + " and " + f.name + " is null") == "1";
            out += (out.empty() ? "" : "|") + (null ? std::string("NULL") : Values(f.name, where));
        }
        return out;
    };
    auto clearAll = [](COrderEditDlg& d) {
        // The boxes have consecutive ids in the order of the definitions, so + 3 is d4. Some are
        // set to an empty text and some to blanks, as both must count as empty.
        for (UINT id = CCustomizeFieldPanel::IDC_FIRST_FIELD; id < CCustomizeFieldPanel::IDC_FIRST_FIELD + 5; ++id)
            d.SetDlgItemText(id, id % 2 ? "" : "  ");
    };

    // A new order with every box emptied: nothing where a field may be empty, the default
    // where it may not.
    COrderEditDlg result;
    int end = RunOrder(0, 12, [&](COrderEditDlg& d) {
        // The default is already in the box when a new order opens. Clearing it shows that saving
        // applies the default again.
        EXPECT_EQ(d.GetDlgItemText(CCustomizeFieldPanel::IDC_FIRST_FIELD + 3), "5");
        clearAll(d);
        Ok(d);
    }, &result);
    ASSERT_EQ(end, IDOK);
    const int key = std::stoi(result.m_Params.GetString(".", "KeyId"));
    EXPECT_EQ(stored(key), "NULL|NULL|NULL|5|2.5");
    // typeof is an SQLite function, so this is skipped on the server. It shows that the defaults
    // are stored as numbers and not as text.
    if (!OnServer()) {
        EXPECT_EQ(Column("select typeof(d4)||','||typeof(d5) from OrderData"), "integer,real");
    }

    // An older order read and saved unchanged keeps what it held: no value, an empty text,
    // numbers; a required field it left empty takes the default.
    Exec("insert into OrderData (KeyId, CustomerId, d1, d2, d3, d4, d5) values (7, 12, NULL, NULL, '', NULL, 0)");
    EXPECT_EQ(RunOrder(7, 0, [&](COrderEditDlg& d) { Ok(d); }), IDOK);
    // The empty text in d3 stays an empty text instead of becoming NULL, and the 0 in d5 stays 0,
    // since zero is a value and does not call for the default 2.5. Only d4, which was NULL, takes
    // its 5.
    EXPECT_EQ(stored(7), "NULL|NULL||5|0");
    Exec("update OrderData set d1=0, d2=-1.25, d3='x' where KeyId=7");
    EXPECT_EQ(RunOrder(7, 0, [&](COrderEditDlg& d) { Ok(d); }), IDOK);
    EXPECT_EQ(stored(7), "0|-1.25|x|5|0");
    // Emptied by the clerk, the same fields hold nothing again.
    EXPECT_EQ(RunOrder(7, 0, [&](COrderEditDlg& d) {
        clearAll(d);
        Ok(d);
    }), IDOK);
    EXPECT_EQ(stored(7), "NULL|NULL|NULL|5|2.5");

    // Without a default a required field is refused by name, and nothing is written.
    Exec("update CustomizeField set DefaultValue='' where FieldName='d4'");
    end = RunOrder(7, 0, [&](COrderEditDlg& d) {
        // d1 gets a valid value in the same run. It must not be stored either when d4 is refused,
        // so the row below is unchanged.
        d.SetDlgItemText(CCustomizeFieldPanel::IDC_FIRST_FIELD, "3");
        d.SetDlgItemText(CCustomizeFieldPanel::IDC_FIRST_FIELD + 3, "");
        Ok(d);
        EXPECT_EQ(d.m_arrLastWarnings, std::vector<std::string> { "字段d4不能为空\r\n" });
    });
    EXPECT_EQ(end, IDCANCEL);
    EXPECT_EQ(stored(7), "NULL|NULL|NULL|5|2.5");
    // The refusal went to the dialog's warning list, not to a message of the kind collected here.
    EXPECT_TRUE(m_messages.empty());
}

// Opens the same order several times, changing the stored row between the runs, and checks that
// saving leaves alone what the clerk did not touch.
TEST_F(OrdersTest, EditingKeepsStoredListValuesAndAVanishedOrderEndsTheDialog)
{
    Exec("insert into OrderData(KeyId, CustomerId, CustomerName, ProductName, Bank, Price, Quantity, FDTime) "
         "values "
         "(5, 12, '华东贸易', 'A', '支票', 3, 2, '2023-01-01 00:00:00')");
    std::string product, bank;
    int end = RunOrder(5, 0, [&](COrderEditDlg& d) {
        product = ComboText(d, COrderEditDlg::IDC_PRODUCT);
        bank = ComboText(d, COrderEditDlg::IDC_BANK);
        EXPECT_EQ(d.GetDlgItemText(COrderEditDlg::IDC_KEYID), "5");
        EXPECT_FALSE(d.GetDlgItem(COrderEditDlg::IDC_KEYID)->IsWindowEnabled());
        // An emptied price is stored as 0, while the untouched quantity keeps its 2.
        d.SetDlgItemText(COrderEditDlg::IDC_PRICE, "");
        Ok(d);
    });
    EXPECT_EQ(end, IDOK);
    EXPECT_EQ(product, "A") << "the exact name, not the first beginning with it";
    EXPECT_EQ(bank, "支票") << "an unlisted stored value is kept";
    EXPECT_EQ(Values("ProductName, Bank, Price, Quantity", "OrderData where KeyId=5"), "A|支票|0|2");
    // Saving an existing order stamps the customer too, with the order's own time.
    EXPECT_EQ(Column("select LastTime from CustomerData where KeyId=12"), "2023-01-01 00:00:00");

    // A stored name that differs from a listed one only in letter case is written back as stored.
    Exec("update OrderData set ProductName='ab', Bank='汇款' where KeyId=5");
    end = RunOrder(5, 0, [&](COrderEditDlg& d) {
        product = ComboText(d, COrderEditDlg::IDC_PRODUCT);
        Ok(d);
    });
    EXPECT_EQ(end, IDOK);
    EXPECT_EQ(product, "ab");
    EXPECT_EQ(Values("ProductName, Bank", "OrderData where KeyId=5"), "ab|汇款");

    // An order saved without a payment time gives the customer no time to stamp: his last
    // time stays rather than being blanked.
    end = RunOrder(5, 0, [&](COrderEditDlg& d) {
        d.SetDlgItemText(COrderEditDlg::IDC_TIME, "  ");
        Ok(d);
    });
    EXPECT_EQ(end, IDOK);
    // The time is stored as an empty text; for NULL the query would give the word null.
    EXPECT_EQ(Column("select coalesce(FDTime, 'null') from OrderData where KeyId=5"), "");
    EXPECT_EQ(Column("select LastTime from CustomerData where KeyId=12"), "2023-01-01 00:00:00");

    bool shown = false;
    // No order has key 99. The message list was not cleared before, so the comparison below also
    // shows that the earlier saves gave no message.
    end = RunOrder(99, 0, [&](COrderEditDlg&) { shown = true; });
    EXPECT_EQ(end, IDCANCEL);
    EXPECT_EQ(m_messages, std::vector<std::string> { "指定的数据不存在!" });
}

// Each user gets a new view, checked before and after the same November search. The first load
// shows October's order 1 again although the user before searched for November, so remembered
// criteria do not narrow a newly opened list.
TEST_F(OrdersTest, OnlyRodedSeesEveryOrderAtFirstLoadAndAfterASearch)
{
    FillOrders();
    struct Case
    {
        const char* user;
        const char* first;
        const char* searched;
    };
    // Handler compares without case in the database, as the stored data always did.
    const Case cases[] = {
        { "roded", "4;3;2;1", "4;3;2" },
        { "张三", "3;1", "3" },
        { "RODED", "2", "2" },
    };
    for (const Case& c : cases) {
        Open(c.user);
        EXPECT_EQ(Keys(), c.first) << c.user;
        Search({ { 1000, "2023-11" } });
        EXPECT_EQ(Keys(), c.searched) << c.user;
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(OrdersTest, SearchCriteriaBecomeConditionsAndAreRememberedForTheNextSearch)
{
    FillOrders();
    Open("roded");
    struct Case
    {
        // Judged by the data they find, the box ids are: 1000 month, 1001 handler, 1002 customer
        // name, 1003 product, 1016 bank, 1017 serial code.
        std::vector<std::pair<UINT, std::string>> boxes;
        const char* keys;
    };
    // Each case empties the box the previous one filled, as it would otherwise still apply. The
    // quote typed in the customer box is matched as a character and so finds order 4 alone. Text
    // may match inside a value: 3 finds S-3. Filled boxes must all hold at once, which leaves
    // order 3 in the long case.
    const Case cases[] = {
        { { { 1000, "" }, { 1001, "张三" } }, "3;1" },
        { { { 1000, "" }, { 1001, "" }, { 1002, "江南'" } }, "4" },
        { { { 1000, "" }, { 1002, "" }, { 1003, "短信" } }, "1" },
        { { { 1000, "" }, { 1003, "" }, { 1017, "S-" } }, "4;3;2" },
        { { { 1000, "" }, { 1017, "" }, { 1016, "现金" } }, "4;1" },
        { { { 1000, "2023-11" }, { 1001, "张三" }, { 1002, "江南" }, { 1003, "A" }, { 1017, "3" },
              { 1016, "汇款" } },
            "3" },
        { { { 1000, "" }, { 1001, "" }, { 1002, "" }, { 1003, "" }, { 1017, "" }, { 1016, "" } }, "4;3;2;1" },
    };
    for (const Case& c : cases) {
        Search(c.boxes);
        EXPECT_EQ(Keys(), c.keys);
    }
    EXPECT_TRUE(m_messages.empty());

    // The month comes back as the current one once cleared; other values as typed.
    Search({ { 1001, "张三" } });
    std::string month, handler;
    m_hooks->modalDialog = [&](CDialog& d) {
        month = d.GetDlgItemText(1000);
        handler = d.GetDlgItemText(1001);
        d.SetDlgItemText(1001, "changed");
        if (const char* dir = std::getenv("BRINDO_SHOTS"))
            d.GetSafeHwnd()->grab().save(QString::fromLocal8Bit(dir) + "/order_search_dlg.png");
        return IDCANCEL;
    };
    // Read after the search above has saved its criteria and before the dialog that is cancelled,
    // so any write by Cancel would show as a difference.
    std::string before = testsupport::ReadFileBytes(m_dir.File("data/order_search.ini"));
    Command(COrderListView::ID_ORDER_SEARCH);
    EXPECT_EQ(month, timetext::Now().substr(0, 7));
    EXPECT_EQ(handler, "张三");
    EXPECT_EQ(testsupport::ReadFileBytes(m_dir.File("data/order_search.ini")), before)
        << "Cancel keeps the file";
    // The month box was not named in the last search, so the current month applied as well. Order
    // 3 is that handler's only one in 2023-11, so the result counts on the test clock standing in
    // that month.
    EXPECT_EQ(Keys(), "3") << "Cancel keeps the list";
    // The order search keeps its criteria in its own file and creates none for purchases.
    EXPECT_FALSE(testsupport::FileExists(m_dir.File("data/purchase_search.ini")));
}

TEST_F(OrdersTest, AMonthMeansThatMonthAYearEveryMonthOfItAndAnythingElseIsRefused)
{
    FillOrders();
    // Order 6 is one second before 2023 and so marks the lower edge of the year. It has the higher
    // key but the earlier time, and the full list shows 6 before 5: the order goes by key, not by
    // date.
    Exec("insert into OrderData(KeyId, CustomerId, CustomerName, Handler, FDTime) values "
         "(5, 12, '华东贸易', '张三', '2023-01-15 08:00:00'), "
         "(6, 12, '华东贸易', '张三', '2022-12-31 23:59:59')");
    Open("roded");
    auto storedTerm = [this] {
        // Loads the file anew at each call, so it sees what the last search wrote to disk.
        CIniDocument file;
        file.Load(m_dir.File("data/order_search.ini"));
        return CriterionValue(file, "Term");
    };
    struct Case
    {
        const char* typed;
        const char* keys;
        const char* kept; // in the box and the criteria file
    };
    // "2023-1" is January, never a prefix that finds October to December.
    const Case cases[] = {
        { "2023-1", "5", "2023-01" },
        { "2023-01", "5", "2023-01" },
        { " 2023-11 ", "4;3;2", "2023-11" },
        { "", "6;5;4;3;2;1", "" },
        // A year is every month of it; a quote is dropped before reading.
        { "2023", "5;4;3;2;1", "2023" },
        { "2023-11'", "4;3;2", "2023-11" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string shown;
        m_hooks->modalDialog = [&](CDialog& d) {
            d.SetDlgItemText(1000, c.typed);
            Ok(d);
            // Read after OK on purpose: the dialog writes the month it understood back into the
            // box, so 2023-1 has become 2023-01.
            shown = d.GetDlgItemText(1000);
            return d.GetModalResult() == IDOK ? IDOK : IDCANCEL;
        };
        Command(COrderListView::ID_ORDER_SEARCH);
        EXPECT_EQ(Keys(), c.keys);
        EXPECT_EQ(shown, c.kept);
        EXPECT_EQ(storedTerm(), c.kept);
    }
    EXPECT_TRUE(m_messages.empty());

    // Sets a known state with only order 1 in the list. Every refused month below must leave this
    // list and the file as they are.
    Search({ { 1000, "2023-10" } });
    const std::string before = testsupport::ReadFileBytes(m_dir.File("data/order_search.ini"));
    // Covers a month above 12, month 0, a missing dash, three digits for the month, year 0,
    // trailing text, the wrong separator and no number at all.
    for (const char* typed : { "2023-13", "2023-0", "20231", "2023-011", "0000-01", "2023-1x", "2023/11", "abc" }) {
        SCOPED_TRACE(typed);
        m_messages.clear();
        bool stillOpen = false;
        std::string shown;
        m_hooks->modalDialog = [&](CDialog& d) {
            d.SetDlgItemText(1000, typed);
            Ok(d);
            // Taken inside the hook, because the dialog is closed once the hook has returned.
            stillOpen = d.IsModal() && d.GetModalResult() != IDOK;
            shown = d.GetDlgItemText(1000);
            return IDCANCEL;
        };
        Command(COrderListView::ID_ORDER_SEARCH);
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(shown, typed);
        ASSERT_EQ(m_messages.size(), 1u);
        // rfind with position 0 can only match at the start, so this tests that the message begins
        // with the field and the typed value.
        EXPECT_EQ(m_messages[0].rfind("字段 月份 的值 \"" + std::string(typed) + "\"", 0), 0u) << m_messages[0];
        EXPECT_EQ(Keys(), "1");
        EXPECT_EQ(testsupport::ReadFileBytes(m_dir.File("data/order_search.ini")), before);
    }
}

TEST_F(OrdersTest, DeleteRemovesTheRowsWhoseDeleteSucceededAndTotalFollowsTheSearch)
{
    FillOrders();
    Open("roded");
    // Makes the database refuse to delete order 2, to bring about a failure in the middle of the
    // selection.
    RefuseWrites("keep", "delete", "OrderData", "old.KeyId=2", "kept");
    SelectRows(m_view->GetGrid(), 2, 4); // keys 3, 2, 1: the walk goes 1, then 2 fails and is answered No
    // Used up in order: the first answers the question before deleting, the second the question
    // whether to go on after the failure.
    m_answers = { IDOK, IDNO };
    Command(COrderListView::ID_ORDER_DELETE);
    // Order 1 was deleted before the failure and stays deleted. Order 3 was not reached after the
    // No, so it is still in the list and the table.
    EXPECT_EQ(Keys(), "4;3;2");
    EXPECT_EQ(Column("select KeyId from OrderData order by KeyId"), "2;3;4");
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[0], "确定要删除选择的信息吗?");
    EXPECT_NE(m_messages[1].find("是否继续?"), std::string::npos);

    m_messages.clear();
    Command(COrderListView::ID_ORDER_TOTAL);
    Search({ { 1000, "2099-01" } });
    Command(COrderListView::ID_ORDER_TOTAL);
    // The first total is what remains after the delete: 20.5 + 30 + 40 = 90.50. The second follows
    // a search that finds nothing and gives 0.00 instead of an error.
    EXPECT_EQ(m_messages, (std::vector<std::string> { "合计总额: 90.50", "合计总额: 0.00" }));
}

TEST_F(OrdersTest, TheCustomerOfAnOrderWhoseCustomerIsGoneIsNotOpened)
{
    FillOrders();
    Open("roded");
    Exec("delete from CustomerData where KeyId=13"); // orders 3 and 4 stay behind, as an older file may hold them
    int opened = 0;
    m_hooks->modalDialog = [&](CDialog&) {
        ++opened;
        return IDCANCEL;
    };
    // Data rows start at 1 and the highest key is on top, so row 1 is order 4 and row 3 is order
    // 2.
    SelectRows(m_view->GetGrid(), 1, 1); // order 4, of the customer that is gone
    Command(COrderListView::ID_ORDER_CUSTOMER);
    EXPECT_EQ(m_messages, std::vector<std::string> { "资料不存在" });
    EXPECT_EQ(opened, 0);
    SelectRows(m_view->GetGrid(), 3, 3); // order 2, of a customer still there
    Command(COrderListView::ID_ORDER_CUSTOMER);
    // The same hook now counts one dialog, which shows that the 0 above came from the absent
    // customer and not from a command that never opens anything.
    EXPECT_EQ(opened, 1);
}

// Edits order 4 in row 1 and compares the grid with the table after each save. It then opens the
// list under another spelling of the user name to check who may define fields.
TEST_F(OrdersTest, EditWritesTheSavedValuesIntoTheRowAndDefinitionsAreForRodedAlone)
{
    FillOrders();
    Open("roded");
    SelectRows(m_view->GetGrid(), 1, 1);
    m_hooks->modalDialog = [](CDialog& d) {
        d.SetDlgItemText(COrderEditDlg::IDC_SERIALCODE, "NEW-1");
        d.SetDlgItemText(COrderEditDlg::IDC_TOTAL, "77");
        Ok(d);
        return IDCANCEL;
    };
    Command(COrderListView::ID_ORDER_EDIT);
    CGridCtrl& grid = m_view->GetGrid();
    // Column 3 shows the serial code and column 8 the total. The list was not searched again, so
    // the edit itself must have updated the row.
    EXPECT_EQ(grid.GetItemText(1, 3), "NEW-1");
    EXPECT_EQ(grid.GetItemText(1, 8), "77");
    EXPECT_EQ(Values("SerialCode, FDTotal", "OrderData where KeyId=4"), "NEW-1|77");
    // A zero typed with a sign is stored as zero, and the row shows what is stored.
    m_hooks->modalDialog = [](CDialog& d) {
        d.SetDlgItemText(COrderEditDlg::IDC_PRICE, "-0");
        d.SetDlgItemText(COrderEditDlg::IDC_TOTAL, "-0");
        Ok(d);
        return IDCANCEL;
    };
    Command(COrderListView::ID_ORDER_EDIT);
    EXPECT_EQ(grid.GetItemText(1, 8), "0");
    // A floating-point zero can carry a sign, which compares equal to 0 but turns up as a minus in
    // text. That is why the values are cast to text and searched for a leading minus.
    EXPECT_EQ(Column("select count(*) from OrderData where cast(Price as text) like '-%' or cast(FDTotal as text) "
                     "like '-%'"),
        "0");

    if (const char* dir = std::getenv("BRINDO_SHOTS")) {
        m_frame.ShowWindow(SW_SHOW);
        QApplication::processEvents();
        m_frame.GetSafeHwnd()->grab().save(QString::fromLocal8Bit(dir) + "/order_list.png");
    }

    std::string table;
    m_hooks->modalDialog = [&](CDialog& d) {
        // The cast relies on the command opening the definitions dialog and no other. The table
        // name shows which definitions it would edit.
        table = static_cast<CCustomizeDefineDlg&>(d).m_strTable;
        return IDCANCEL;
    };
    Command(COrderListView::ID_ORDER_FIELDS);
    EXPECT_EQ(table, "OrderData");
    // Differs from the permitted name only in its capital letter and is refused, so the permission
    // check is exact about case.
    Open("Roded");
    table.clear();
    Command(COrderListView::ID_ORDER_FIELDS);
    // Still empty, so the hook did not run and no dialog was opened.
    EXPECT_EQ(table, "");
    EXPECT_EQ(m_messages, std::vector<std::string> { "权限不足" });

    m_messages.clear();
    // The list was opened anew and no row has been selected, so both commands ask for a selection
    // instead of opening a dialog.
    Command(COrderListView::ID_ORDER_EDIT);
    Command(COrderListView::ID_ORDER_CUSTOMER);
    EXPECT_EQ(m_messages, (std::vector<std::string> { "请选择要编辑的信息!", "请选择要查看的客户!" }));
}

// Runs the form twice, first plain and then with forty extra rows, and measures it on the real
// screen while it is open.
TEST_F(OrdersTest, TheFormKeepsToTheWorkAreaAndItsControlsCanBeReached)
{
    // Without user-defined rows the form fits and needs no scrolling; forty need more height
    // than a screen has: the window keeps to the work area with its title bar on it, and the
    // form scrolls inside it as far as its last field and OK.
    struct Case
    {
        int fields;
        bool scroll;
        const char* shot;
    };
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // Counts the columns added so far and lives outside the loop, so a further case would add only
    // the fields still missing.
    int defined = 0;
    for (const Case& c : { Case { 0, false, "order_edit_plain" }, Case { 40, true, "order_edit_many_fields" } }) {
        SCOPED_TRACE(c.shot);
        for (; defined < c.fields; ++defined) {
            const std::string n = std::to_string(defined + 1);
            Exec("alter table OrderData add d" + n + " VARCHAR(20)");
            Exec("insert into CustomizeField (TableName, FieldName, Caption, DataType, Nullable) values "
                 "('OrderData', 'd" + n + "', '字段" + n + "', 200, 1)");
        }
        QRect frame;
        RunOrder(0, 12, [&](COrderEditDlg& d) {
            // Lets pending layout and resize events run first, as the frame could otherwise be
            // read before it has its final size.
            QCoreApplication::processEvents();
            frame = d.GetSafeHwnd()->frameGeometry();
            const char* dir = std::getenv("BRINDO_SHOTS");
            if (dir)
                d.GetSafeHwnd()->grab().save(QString::fromLocal8Bit(dir) + "/" + c.shot + ".png");
            // In the plain case no scrolling is done, so the check below shows that everything is
            // visible at once. In the other case forty pages are meant to be more than enough to
            // reach the end.
            for (int i = 0; c.scroll && i < 40; ++i) {
                d.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
                d.SendMessage(WM_HSCROLL, SB_PAGEDOWN, 0);
            }
            CRect client;
            d.GetClientRect(&client);
            // With forty fields this is the first id + 39. Without any, the time box of the fixed
            // form is checked instead.
            const UINT last = c.fields ? CCustomizeFieldPanel::IDC_FIRST_FIELD + c.fields - 1 : COrderEditDlg::IDC_TIME;
            for (UINT id : { UINT(IDOK), last }) {
                CRect r;
                d.GetDlgItem(id)->GetWindowRect(&r);
                // GetWindowRect gives screen coordinates, so the rectangle is converted before it
                // is compared with the client area, whose top left corner is 0, 0.
                d.ScreenToClient(&r);
                EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
                    << "control " << id << " at " << r.left << "," << r.top << "-" << r.right << "," << r.bottom
                    << " in a client area of " << client.Width() << "x" << client.Height();
            }
            if (dir && c.scroll)
                d.GetSafeHwnd()->grab().save(QString::fromLocal8Bit(dir) + "/" + c.shot + "_end.png");
        });
        // The frame includes the title bar, so this also covers the part of the window by which it
        // is moved.
        EXPECT_TRUE(work.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height() << " on a work area of " << work.width() << "x"
                                          << work.height();
    }
}
