// Every record, category, catalogue and field dialog names a field it refuses by the label
// the clerk sees beside it, never by its column: one case per dialog and box, saved through
// the dialog's own OK on a real database.
#include "plugins/appliance/ApplianceEditDlg.h"
#include "records/ContactEditDlg.h"
#include "records/CustomerEditDlg.h"
#include "records/FollowUpEditDlg.h"
#include "records/OrderEditDlg.h"
#include "shared/db/TextLimits.h"
#include "shared/lists/ClassTreeCtrl.h"
#include "shared/lists/CustomizeDefineDlg.h"
#include "shared/views/ClassBranch.h"
#include "tests/support/DatabaseTest.h"

#include <QComboBox>
#include <QLineEdit>

#include <functional>

namespace {

// TooLong leaves the expected refusal in m_strExpected as a side effect, so a test copies or uses
// it before calling TooLong again, which overwrites it.
class FieldCaptionsTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600),
                                     nullptr, 0));
        // Customer 1 owns whatever the contact, trace and order dialogs add, and the orders the
        // tests insert themselves.
        Exec("insert into CustomerData (KeyId, CustomerName) values (1, '甲')");
    }

    // A text one character longer than the column holds, and the refusal naming the caption.
    std::string TooLong(const std::string& table, const std::string& field)
    {
        const int limit = TextLimit(&m_db, table, field);
        // A plain EXPECT, because gtest's ASSERT macros return without a value and this function
        // returns a string.
        EXPECT_GT(limit, 0) << table << "." << field;
        m_strExpected = "字段 {} 最多 " + std::to_string(limit) + " 个字符，现有 " + std::to_string(limit + 1) + " 个。";
        std::string text;
        // The bound is inclusive: a limit of 50 gives 51 characters and a message saying 最多 50 and
        // 现有 51. Each character takes several bytes in UTF-8, so a check that counted bytes would
        // report another number.
        for (int i = 0; i <= limit; ++i)
            text += "字";
        return text;
    }

    // Runs the dialog with the body inside it; the body ends with the dialog's OK.
    template <class Dlg> void Run(Dlg& dlg, const std::function<void(Dlg&)>& body)
    {
        // The hook stands in for the modal loop. The cast holds only while dlg is the one dialog
        // run modally: a second one opened from the body would arrive here too, under the wrong
        // type. The IDCANCEL goes unread, since Run drops DoModal's result and the tests judge by
        // messages and rows.
        m_hooks->modalDialog = [&](CDialog& d) {
            body(static_cast<Dlg&>(d));
            return IDCANCEL;
        };
        dlg.m_pConnection = &m_db;
        dlg.DoModal();
    }

    CWnd m_owner;
    std::string m_strExpected; // with "{}" where the caption goes
};

// The table and field give the limit and the row count, the caption goes into the expected
// message, and the dialog's name only labels a failure.
struct Case
{
    const char* dialog;
    const char* table;
    const char* field;
    const char* caption;
    // Opens the dialog, types the text into the field's box and presses OK.
    std::function<void(FieldCaptionsTest&, const std::string&)> save;
};

} // namespace

// The Save members are public because the case lambdas call them through a reference to this
// class, where protected access from the derived test class would not compile.
class FieldCaptionsCases : public FieldCaptionsTest
{
public:
    // Changes one box and leaves the others as the dialog filled them, so the long text should be
    // the only cause of a refusal.
    template <class Dlg> void Save(Dlg& dlg, UINT box, const std::string& text)
    {
        Run<Dlg>(dlg, [&](Dlg& d) {
            d.SetDlgItemText(box, text);
            d.OnOK();
        });
    }
    void SaveCustomer(int key, UINT box, const std::string& text)
    {
        CCustomerEditDlg dlg;
        // Key 0 leaves KeyId unset, which is how the adding cases open the dialog; the editing
        // cases pass the key of a row the test inserted.
        if (key)
            dlg.m_Params.SetInt(".", "KeyId", key);
        Save(dlg, box, text);
    }
    void SaveContact(UINT box, const std::string& text)
    {
        CContactEditDlg dlg;
        dlg.m_nCustomerId = 1;
        Save(dlg, box, text);
    }
    void SaveTrace(UINT box, const std::string& text)
    {
        CTraceEditDlg dlg;
        dlg.m_nCustomerId = 1;
        Save(dlg, box, text);
    }
    void SaveOrder(int key, UINT box, const std::string& text)
    {
        COrderEditDlg dlg(&m_owner);
        dlg.m_nCustomerId = 1;
        if (key)
            dlg.m_Params.SetInt(".", "KeyId", key);
        Save(dlg, box, text);
    }
    void SaveAppliance(int key, UINT box, const std::string& text)
    {
        CApplianceEditDlg dlg;
        // The same class and path as the appliance row inserted for the editing case.
        dlg.m_nClassId = 0;
        dlg.m_strClassPath = "/";
        if (key)
            dlg.m_Params.SetInt(".", "KeyId", key);
        dlg.InitModalIndirect(&m_owner);
        Run<CApplianceEditDlg>(dlg, [&](CApplianceEditDlg& d) {
            // Filled before the box under test, so a case aimed at the name box would still end up
            // with its own text.
            d.SetDlgItemText(CApplianceEditDlg::IDC_NAME, "扫描仪"); // required when adding
            d.SetDlgItemText(box, text);
            d.OnOK();
        });
    }
};

TEST_F(FieldCaptionsCases, EveryDialogNamesARefusedFieldByItsLabel)
{
    // Keys 2, 5 and 7 are the ones the editing cases below pass to SaveCustomer, SaveOrder and
    // SaveAppliance.
    Exec("insert into CustomerData (KeyId, CustomerName) values (2, '乙')");
    Exec("insert into OrderData (KeyId, CustomerId) values (5, 1)");
    Exec("insert into Appliance (KeyId, Name, ApplianceClass, ClassPath) values (7, '打印机', 0, '/')");
    using T = FieldCaptionsCases;
    // Handler is 经理人 for a customer but 经理 for an order, so a caption looked up by column name
    // alone would fail one of the two cases.
    const Case cases[] = {
        { "客户资料 添加", "CustomerData", "CustomerName", "客户名称",
          [](FieldCaptionsTest& t, const std::string& s) { static_cast<T&>(t).SaveCustomer(0, 1012, s); } },
        { "客户资料 编辑", "CustomerData", "CustomerName", "客户名称",
          [](FieldCaptionsTest& t, const std::string& s) { static_cast<T&>(t).SaveCustomer(2, 1012, s); } },
        { "客户资料 编辑", "CustomerData", "Handler", "经理人",
          [](FieldCaptionsTest& t, const std::string& s) { static_cast<T&>(t).SaveCustomer(2, 1001, s); } },
        { "联系人 添加", "ContactData", "Name", "联系人",
          [](FieldCaptionsTest& t, const std::string& s) { static_cast<T&>(t).SaveContact(1012, s); } },
        { "联系人 添加", "ContactData", "ICQ", "QQ",
          [](FieldCaptionsTest& t, const std::string& s) { static_cast<T&>(t).SaveContact(1006, s); } },
        { "订单 添加", "OrderData", "Handler", "经理",
          [](FieldCaptionsTest& t, const std::string& s) {
              static_cast<T&>(t).SaveOrder(0, COrderEditDlg::IDC_HANDLER, s);
          } },
        { "订单 编辑", "OrderData", "SerialCode", "序列号",
          [](FieldCaptionsTest& t, const std::string& s) {
              static_cast<T&>(t).SaveOrder(5, COrderEditDlg::IDC_SERIALCODE, s);
          } },
        { "沟通记录 添加", "TraceData", "Title", "标题",
          [](FieldCaptionsTest& t, const std::string& s) { static_cast<T&>(t).SaveTrace(1024, s); } },
        { "办公用品 添加", "Appliance", "SerialCode", "序列号",
          [](FieldCaptionsTest& t, const std::string& s) {
              static_cast<T&>(t).SaveAppliance(0, CApplianceEditDlg::IDC_SERIAL, s);
          } },
        { "办公用品 编辑", "Appliance", "Model", "型号",
          [](FieldCaptionsTest& t, const std::string& s) {
              static_cast<T&>(t).SaveAppliance(7, CApplianceEditDlg::IDC_MODEL, s);
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + c.field);
        const std::string text = TooLong(c.table, c.field);
        std::string expected = m_strExpected;
        expected.replace(expected.find("{}"), 2, c.caption);
        const std::string rows = Column(std::string("select count(*) from ") + c.table);
        // Without this the second case would find two messages, its own and the first one's.
        m_messages.clear();
        c.save(*this, text);
        // Stops the test here when there is no message, since the next line reads the first one.
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], expected);
        EXPECT_EQ(Column(std::string("select count(*) from ") + c.table), rows) << "nothing half-written";
    }
}

// Adding through the tree and renaming through the branch are separate paths that must give the
// same refusal.
TEST_F(FieldCaptionsTest, CategoryNamesAreRefusedAsTheNameDialogLabelsThem)
{
    CClassTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 280, 280), &m_owner, 6001));
    tree.m_pConnection = &m_db;
    tree.m_strTable = "CustomerClass";
    tree.m_strRootText = "客户分类";
    ASSERT_EQ(tree.BuildTree(), 1);
    const std::string name = TooLong("CustomerClass", "Name");
    // Keeps what follows the placeholder and puts the caption in front of it.
    const std::string expected = "字段 分类名称" + m_strExpected.substr(m_strExpected.find("{}") + 2);
    EXPECT_EQ(tree.AddClass(tree.GetRootItem(), name), nullptr);
    HTREEITEM a = tree.AddClass(tree.GetRootItem(), "A");
    ASSERT_NE(a, nullptr);
    CClassBranch branch(&m_db, "CustomerClass", "CustomerData", "CustomerClass");
    // The item's data serves as the key of the category to rename, and 0 is the result of a
    // refusal.
    EXPECT_EQ(branch.Rename(int(tree.GetItemData(a)), name, name + "/"), 0);
    // Rename leaves its reason in m_strError, so it is added by hand to the message the tree
    // reported. The comparison then also shows that adding "A" reported nothing.
    m_messages.push_back(branch.m_strError);
    EXPECT_EQ(m_messages, (std::vector<std::string> { expected, expected }));
    EXPECT_EQ(Column("select Name from CustomerClass"), "A");
}

// Run in one dialog session: a good caption, one too long, then a type the stored value does not
// fit.
TEST_F(FieldCaptionsTest, TheFieldEditorNamesACaptionAndATypeAsItsGridShowsThem)
{
    Exec("insert into OrderData (KeyId, CustomerId) values (1, 1)");
    const std::string longCaption = TooLong("CustomizeField", "Caption");
    std::string expectedLength = m_strExpected;
    expectedLength.replace(expectedLength.find("{}"), 2, "字段名");
    CCustomizeDefineDlg dlg(&m_owner);
    dlg.m_strTable = "OrderData";
    Run<CCustomizeDefineDlg>(dlg, [&](CCustomizeDefineDlg& d) {
        d.AddUserField();
        CGridCtrl& grid = d.m_Grid;
        // Types into whichever line edit is visible in the cell and ends the editing, which hands
        // the text to the dialog.
        auto edit = [&](int col, const std::string& text) {
            ASSERT_TRUE(grid.EditCell(1, col));
            for (QLineEdit* e : grid.GetSafeHwnd()->findChildren<QLineEdit*>())
                if (e->isVisible())
                    e->setText(text::ToQString(text));
            grid.EndEditing();
        };
        // Accepted first, so the second message has a caption to name and the refused one has
        // something to leave in place.
        edit(CCustomizeDefineDlg::COL_CAPTION, "备注二");
        edit(CCustomizeDefineDlg::COL_CAPTION, longCaption);
        // Written before the type change, so that the change to an integer meets a text it cannot
        // convert.
        Exec("update OrderData set d1='abc'");
        ASSERT_TRUE(grid.EditCell(1, CCustomizeDefineDlg::COL_DATATYPE));
        for (QComboBox* box : grid.GetSafeHwnd()->findChildren<QComboBox*>())
            if (box->isVisible())
                box->setCurrentIndex(1); // 整数
        grid.EndEditing();
    });
    EXPECT_EQ(m_messages, (std::vector<std::string> {
        expectedLength,
        "字段 备注二 的值 \"abc\" 不能转换为整数，类型没有更改。",
    }));
    // The accepted caption and the earlier type are still stored after both refusals.
    EXPECT_EQ(Column("select Caption||','||DataType from CustomizeField"), "备注二,200");
}
