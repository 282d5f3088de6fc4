// The product catalogue: its list adds, edits and deletes products through the product
// dialog, which numbers them, stamps them and keeps its comment safe from Escape.
#include "plugins/appliance/ProductListView.h"

#include "plugins/appliance/ProductEditDlg.h"
#include "shared/db/TimeText.h"
#include "tests/plugins/appliance/CatalogueTest.h"

#include <memory>

namespace {
using V = CProductListView;
using D = CProductEditDlg;
} // namespace

// Seeds two categories and three products, then creates the list view, which opens on the first
// category with products 7 and 11. Commands and notifications sent to the view open the product
// dialog, where a hook types and clicks; the tests then compare the grid, the messages and the
// ProductData row. The last test runs the dialog without the list to watch its keyboard handling.
// The seeded keys matter, because new products are numbered from the largest one, 11, across both
// categories.
class ProductCatalogueTest : public CatalogueTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, as it provides the database for the inserts and the frame
        // that becomes the view's parent.
        CatalogueTest::SetUp();
        Exec("insert into ProductClass values (1, 0, '耗材', '/耗材/'), (2, 0, '设备', '/设备/')");
        Exec("insert into ProductData(KeyId, Name, Provider, Price, ProductClass, ClassPath) values "
             "(7, '墨盒', '惠明', 80, 1, '/耗材/'), (11, '纸', '晨光', 25.5, 1, '/耗材/'), "
             "(3, '复印机', '理光', 9000, 2, '/设备/')");
        m_view = std::make_unique<V>();
        // The view loads its tree and first page during Create, so the rows and the connection
        // have to be ready by now.
        m_view->m_pConnection = &m_db;
        ASSERT_TRUE(m_view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 560), &m_frame, 100));
    }
    void TearDown() override
    {
        // The view goes before its parent frame, which the base class destroys.
        m_view.reset();
        CatalogueTest::TearDown();
    }
    std::string Keys() { return CatalogueTest::Keys(m_view->GetGrid()); }
    void Command(UINT id)
    {
        m_view->SendMessage(WM_COMMAND, id, 0);
        QApplication::processEvents();
    }

    std::unique_ptr<V> m_view;
};

TEST_F(ProductCatalogueTest, AddNumbersStampsAndShowsTheProduct)
{
    EXPECT_EQ(Keys(), "7;11");
    EXPECT_EQ(m_view->GetTree().GetItemText(m_view->GetTree().GetRootItem()), "产品分类");
    // A name is required first.
    m_hooks->modalDialog = TypeAndOk({ { D::IDC_NAME, "'" } });
    Command(V::ID_ADD);
    EXPECT_EQ(m_messages, std::vector<std::string> { "产品名称不能为空!" });

    // A price that is not one number is refused by its caption; nothing is added.
    m_messages.clear();
    m_hooks->modalDialog = TypeAndOk({ { D::IDC_NAME, "硒鼓" }, { D::IDC_PRICE, "12.50元" } });
    Command(V::ID_ADD);
    ASSERT_EQ(m_messages.size(), 1u);
    // The message has to name the field by its caption and quote the text as typed, so the user
    // can tell which box to correct.
    EXPECT_NE(m_messages[0].find("字段 价格 的值 \"12.50元\""), std::string::npos) << m_messages[0];
    EXPECT_EQ(Keys(), "7;11");

    m_hooks->modalDialog = TypeAndOk({ { D::IDC_NAME, "硒鼓" }, { D::IDC_PRICE, "12.50" },
        { D::IDC_PROVIDER, "惠明" }, { D::IDC_MODEL, "T-1" }, { D::IDC_URL, "https://example.com/t1" },
        { D::IDC_COMMENT, "第一行\n第二行" } });
    Command(V::ID_ADD);
    EXPECT_EQ(Keys(), "12;7;11"); // largest key + 1, on top
    // The price is kept as a number, so the typed 12.50 comes back as 12.5 in the grid and in the
    // table.
    EXPECT_EQ(m_view->GetGrid().GetItemText(1, 4), "12.5");
    // The typed line break \n is stored as \r\n, the form a Windows edit control uses.
    EXPECT_EQ(
        Column("select "
               "Name||'|'||Price||'|'||URL||'|'||Comment||'|'||ProductClass||'|'||ClassPath||'|'||LastTime "
               "from ProductData where KeyId=12"),
        "硒鼓|12.5|https://example.com/t1|第一行\r\n第二行|1|/耗材/|" + timetext::Now());
}

TEST_F(ProductCatalogueTest, APriceIsStoredToTheCentOrRefusedAndTextsAsTyped)
{
    // Texts with a GBK trail byte 0x5C (禱 is B6 5C), leading zeros, quotes and wildcards.
    const std::string name = "禱籠 O'Neil 100%_\\";
    // Near 1e14 neighbouring doubles are 1/64 apart, so .99 becomes .984375 and would read back as
    // .98; that price is refused. Near 1e13 the gap is 1/512, and .99 survives rounding to cents.
    struct
    {
        const char* price;
        const char* stored; // empty: refused
    } const cases[] = {
        { "99999999999999.99", "" }, // a double keeps no cents here: .98
        { "1e20", "" },
        { "9999999999999.99", "9999999999999.99" },
        { " 0.1 ", "0.1" },
        { "-5", "-5" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        m_messages.clear();
        // Removes the product of the round before, so the largest key is 11 again and the next one
        // added is 12.
        Exec("delete from ProductData where KeyId > 11");
        m_hooks->modalDialog = TypeAndOk({ { D::IDC_NAME, name }, { D::IDC_MODEL, "007" },
            { D::IDC_PROVIDER, "0012" }, { D::IDC_PRICE, c.price } });
        Command(V::ID_ADD);
        // An empty expected text marks a price that must be refused, with one message and no new
        // row.
        if (!*c.stored) {
            ASSERT_EQ(m_messages.size(), 1u);
            EXPECT_NE(m_messages[0].find("字段 价格 的值"), std::string::npos) << m_messages[0];
            EXPECT_EQ(Column("select count(*) from ProductData where KeyId > 11"), "0");
            continue;
        }
        EXPECT_TRUE(m_messages.empty());
        // Compared as text: " 0.1 " loses its blanks and must not come back with the extra digits
        // of a binary fraction.
        EXPECT_EQ(Column("select Price from ProductData where KeyId = 12"), c.stored);
        EXPECT_EQ(m_view->GetGrid().GetItemText(1, 4), c.stored);
        EXPECT_EQ(Column("select Name||'|'||Model||'|'||Provider from ProductData where KeyId = 12"),
            name + "|007|0012");
        EXPECT_EQ(m_view->GetGrid().GetItemText(1, 1), name);
    }
}

TEST_F(ProductCatalogueTest, EditByDoubleClickAndDeleteTheSelection)
{
    // The page lists 7 and then 11, so row 2 under the headings is product 11.
    SelectRows(m_view->GetGrid(), 2, 2); // product 11
    std::string key;
    m_hooks->modalDialog = [&](CDialog& dlg) {
        key = dlg.GetDlgItemText(D::IDC_KEYID);
        EXPECT_EQ(dlg.GetDlgItemText(D::IDC_PRICE), "25.5");
        EXPECT_EQ(dlg.GetDlgItemText(D::IDC_CLASSPATH), "/耗材/");
        dlg.SetDlgItemText(D::IDC_PRICE, "30");
        Click(dlg, IDOK);
        return IDCANCEL;
    };
    // Has the same form as a notification from the grid: sending window, control id, code. The
    // view then opens the selected product.
    NMHDR hdr { m_view->GetGrid().GetSafeHwnd(), V::IDC_GRID, NM_DBLCLK };
    m_view->SendMessage(WM_NOTIFY, V::IDC_GRID, reinterpret_cast<LPARAM>(&hdr));
    QApplication::processEvents();
    EXPECT_EQ(key, "11");
    EXPECT_EQ(m_view->GetGrid().GetItemText(2, 4), "30");
    EXPECT_EQ(Column("select Price from ProductData where KeyId=11"), "30");
    // Saving an edit stamps the row again; the seeded row had no LastTime.
    EXPECT_EQ(Column("select LastTime from ProductData where KeyId=11"), timetext::Now());

    // The selection is cleared first, so the delete must ask for one and leave the rows alone.
    m_view->GetGrid().ResetSelectedRange();
    Command(V::ID_DELETE);
    EXPECT_EQ(m_messages, std::vector<std::string> { "请选择要删除的职员信息" });
    SelectRows(m_view->GetGrid(), 1, 1);
    m_messages.clear();
    // No answer is queued for the confirmation, and it counts as agreed.
    Command(V::ID_DELETE);
    EXPECT_EQ(m_messages, std::vector<std::string> { "确定要删除选择的职员信息吗?" });
    EXPECT_EQ(Keys(), "11");
    // Product 3 lies in the other category and is missing from the page, so the table is read to
    // show that it was left alone.
    EXPECT_EQ(Column("select KeyId from ProductData order by KeyId"), "3;11");
}

TEST_F(ProductCatalogueTest, EscapeKeepsTheDialogAndEnterInTheCommentAddsALine)
{
    D dlg;
    dlg.m_pConnection = &m_db;
    // No KeyId is set, so the dialog opens for a new product in category 2.
    dlg.m_nClassId = 2;
    dlg.m_strClassPath = "/设备/";
    dlg.InitModalIndirect(&m_frame);
    bool openAfterEscape = false;
    std::string comment;
    m_hooks->modalDialog = [&](CDialog& d) {
        QTest::keyClick(d.GetDlgItem(D::IDC_NAME)->GetSafeHwnd(), Qt::Key_Escape);
        // A result of -1 means that the dialog has not been ended, so Escape in an edit must
        // neither close nor hide it.
        openAfterEscape = d.GetModalResult() == -1 && d.IsWindowVisible();
        QWidget* edit = d.GetDlgItem(D::IDC_COMMENT)->GetSafeHwnd();
        // The comment edit gets the focus, so Return arrives where it should break the line and
        // not press the default button.
        edit->setFocus();
        QTest::keyClicks(edit, "a");
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, "b");
        comment = d.GetDlgItemText(D::IDC_COMMENT);
        return IDCANCEL;
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(openAfterEscape);
    // Looks for \n alone, so the check holds whether the control returns \n or \r\n.
    EXPECT_NE(comment.find('\n'), std::string::npos) << comment;
    // The three seeded products are still the only rows, so neither Escape nor Return saved
    // anything.
    EXPECT_EQ(Column("select count(*) from ProductData"), "3");
}
