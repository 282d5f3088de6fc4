// The built Appliance.so as the main program meets it: its exports, the catalogue through
// the program's loader and its 办公用品 command, and the product picker other programs call.
#include "platform/sys/AppPath.h"
#include "shared/plugin/PluginArgs.h"
#include "shell/LoginDlg.h"
#include "shell/MainFrame.h"
#include "shell/PluginLoader.h"
#include "shared/views/RecordListView.h"
#include "tests/plugins/appliance/CatalogueTest.h"
#include "tests/support/FrameLogin.h"
#include "tests/support/ModuleExports.h"
#include "tests/support/TestSupport.h"

#include <dlfcn.h>

#include <filesystem>
#include <memory>

namespace {

// Loads the built module at run time and calls it through its two exported functions: one returns
// a list view for a host window, the other runs a modal product picker and returns a key. The view
// is tested at two levels, first through the loader alone and then through the main frame's
// command after a login. The picker tests set a modal hook that types, searches or double-clicks,
// and then compare the returned key, where 0 means that nothing was chosen. The module handle is
// opened once and shared by the tests that call its entries directly.
constexpr UINT kApplianceCommand = 32830;

void* Module()
{
    // The static handle is opened on first use and not closed. RTLD_NOW makes an unresolved symbol
    // fail here and not in the middle of a test; RTLD_LOCAL keeps the module's names from
    // satisfying other libraries.
    static void* module = ::dlopen(testsupport::EnvPath("BRINDO_APPLIANCE_MODULE").c_str(), RTLD_NOW | RTLD_LOCAL);
    return module;
}

template <class Proc> Proc Entry(const char* name)
{
    // dlsym knows nothing of types, so the caller's Proc has to match the exported function
    // exactly. A name that is not exported gives null.
    return reinterpret_cast<Proc>(::dlsym(Module(), name));
}


} // namespace

class ApplianceModuleTest : public CatalogueTest
{
protected:
    using SelectProc = int (*)(CWnd*, CDbConnection*);
    void FillProducts()
    {
        // Products 12 and 14 have providers that share the text 惠明 but are not equal, so a
        // provider search has to match part of the text to find both.
        Exec("insert into ProductData(KeyId, Name, Provider, Model, Price, ClassPath) values "
             "(12, '墨盒', '惠明科技', 'C-12', 80, '/耗材/'), (13, '纸', '晨光', 'A4', 25, '/耗材/'), "
             "(14, '碳粉', '惠明', 'T-1', 60, '/耗材/')");
    }
    // Shows the picker through the module's entry; the hook drives it.
    int Pick(std::function<int(CDialog&)> drive)
    {
        m_hooks->modalDialog = std::move(drive);
        auto select = Entry<SelectProc>("selectProduct");
        // The -1 for a missing entry differs from 0, which the picker returns for no choice, so a
        // broken export is not mistaken for a cancel.
        return select ? select(&m_frame, &m_db) : -1;
    }
};

TEST_F(ApplianceModuleTest, ExportsItsTwoEntriesByNameAndNeedsOnlyTheSharedLibrary)
{
    // Asserted first, since the lookups below mean nothing without a loaded module; dlerror then
    // gives the reason.
    ASSERT_NE(Module(), nullptr) << ::dlerror();
    EXPECT_NE(Entry<void*>("listAppliance"), nullptr);
    EXPECT_NE(Entry<void*>("selectProduct"), nullptr);
    moduletest::ExpectEntriesAndSharedLibraryOnly(testsupport::EnvPath("BRINDO_APPLIANCE_MODULE"), { "listAppliance", "selectProduct" });
}

TEST_F(ApplianceModuleTest, TheLoaderGetsAnUncreatedCatalogueOnTheHostsConnection)
{
    PluginLoadResult r
        = LoadPluginFromPath(testsupport::EnvPath("BRINDO_APPLIANCE_MODULE"), "listAppliance", "UserName=zhang", &m_db);
    ASSERT_TRUE(r.message.empty()) << r.message;
    ASSERT_NE(r.pView, nullptr);
    // The loader hands over an object without a window. The host creates the window itself, with
    // its own parent, size and id.
    EXPECT_EQ(r.pView->GetSafeHwnd(), nullptr);
    ASSERT_TRUE(r.pView->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 500), &m_frame, 100));
    // The view's own class lives in the module, so the test reaches it through the shared base
    // class. The cast works across the library boundary because both sides use the same type
    // information.
    auto* pList = dynamic_cast<CRecordListView*>(r.pView);
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->m_pConnection, &m_db);
    EXPECT_EQ(pList->GetTree().GetDlgCtrlID(), 8001);
    delete r.pView; // through the virtual destructor, in the library's code

    // Called without arguments the entry has no connection to give a view, and it must return
    // null.
    EXPECT_EQ(Entry<PluginEntryProc>("listAppliance")(nullptr), nullptr);
}

TEST_F(ApplianceModuleTest, TheOfficeSuppliesCommandShowsTheCatalogueFromTheModule)
{
    Exec("insert into UserData(UserName, UserPass) values ('zhang', 'Pw1')");
    Exec("insert into ApplianceClass values (1, 0, '办公设备', '/办公设备/')");
    Exec("insert into Appliance(Name, ApplianceClass, ClassPath) values ('打印机', 1, '/办公设备/')");
    // The rows are in place before the test closes its own connection and the frame starts its
    // login.
    m_db.Close();
    // The copy gets the file name Appliance.so, under which the command is expected to find the
    // module.
    std::filesystem::copy_file(testsupport::EnvPath("BRINDO_APPLIANCE_MODULE"), m_dir.File("Appliance.so"));
    auto frame = testsupport::StartFrameAs(m_hooks, "zhang", "Pw1");
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->m_strUserName, "zhang");
    // Drops whatever the login reported, so the check below concerns the command alone.
    m_messages.clear();

    frame->RunCommand(kApplianceCommand);
    EXPECT_TRUE(m_messages.empty()) << m_messages[0];
    CWnd* pView = frame->m_wndViewHolder.GetView();
    ASSERT_NE(pView, nullptr);
    EXPECT_TRUE(pView->GetSafeHwnd());
    auto* pList = dynamic_cast<CRecordListView*>(pView);
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->GetGrid().GetDlgCtrlID(), 8002);
    // Row 1 under the headings, column 1: the seeded item's name shows that the module's view read
    // its data through the program's connection.
    EXPECT_EQ(pList->GetGrid().GetItemText(1, 1), "打印机");

    // Another view replaces it; the holder deletes it through the library's destructor.
    frame->RunCommand(32820);
    EXPECT_NE(frame->m_wndViewHolder.GetView(), pView);
    frame->DestroyWindow();
}

TEST_F(ApplianceModuleTest, ThePickerReturnsTheChosenProduct)
{
    FillProducts();
    struct Case
    {
        const char* typed;
        int result;
        std::vector<std::string> messages;
    } cases[] = {
        { "12", 12, {} },
        { "99", 0, { "无效的产品编号" } }, // stays open; the hook then cancels
        { "", 0, {} }, // stays open silently
        { "x", 0, {} },
        // The whole box is the key: a number with more after it names no product.
        { "12abc", 0, {} },
        { "12.5", 0, {} },
        { " 12 ", 12, {} },
    };
    // OK is pressed and the hook then cancels. A valid key has already set the result by then; a
    // refused one leaves the dialog open, so the cancel turns it into 0.
    for (const Case& c : cases) {
        m_messages.clear();
        int result = Pick([&](CDialog& dlg) {
            dlg.SetDlgItemText(6003, c.typed);
            Click(dlg, IDOK);
            return IDCANCEL;
        });
        EXPECT_EQ(result, c.result) << c.typed;
        EXPECT_EQ(m_messages, c.messages) << c.typed;
    }
    EXPECT_EQ(Pick([](CDialog&) { return IDCANCEL; }), 0);
}

TEST_F(ApplianceModuleTest, RowsFillTheFormSearchesNarrowAndADoubleClickChooses)
{
    FillProducts();
    std::map<UINT, std::string> filled;
    std::string afterSearch, afterClear;
    int result = Pick([&](CDialog& dlg) {
        auto* pGrid = dynamic_cast<CGridCtrl*>(dlg.GetDlgItem(6002));
        EXPECT_EQ(Keys(*pGrid), "12;13;14");
        // Selecting a row the way the grid reports a user's choice.
        pGrid->SetSelectedRange(2, 1, 2, pGrid->GetColumnCount() - 1);
        // The range is set by code, so the notification is sent by hand for the dialog to copy the
        // row into its edits.
        NMHDR sel { pGrid->GetSafeHwnd(), 6002, GVN_SELCHANGED };
        dlg.SendMessage(WM_NOTIFY, 6002, reinterpret_cast<LPARAM>(&sel));
        for (UINT id : { 6003, 6004, 6005, 6006, 6007 })
            filled[id] = dlg.GetDlgItemText(id);

        // The selected row has filled these boxes, and they also serve as search terms. They are
        // emptied so that the provider alone narrows the list.
        for (UINT id : { 6003, 6004, 6006, 6007 })
            dlg.SetDlgItemText(id, "");
        dlg.SetDlgItemText(6005, "惠明");
        Click(dlg, 6008);
        afterSearch = Keys(*pGrid);
        dlg.SetDlgItemText(6005, "");
        Click(dlg, 6008);
        afterClear = Keys(*pGrid);

        // The full list is back as 12, 13, 14, so row 3 is product 14, which the result at the end
        // confirms.
        pGrid->SetSelectedRange(3, 1, 3, pGrid->GetColumnCount() - 1);
        NMHDR dbl { pGrid->GetSafeHwnd(), 6002, NM_DBLCLK };
        dlg.SendMessage(WM_NOTIFY, 6002, reinterpret_cast<LPARAM>(&dbl));
        QApplication::processEvents();
        return IDCANCEL;
    });
    EXPECT_EQ(filled,
        (std::map<UINT, std::string> {
            { 6003, "13" }, { 6004, "纸" }, { 6005, "晨光" }, { 6006, "A4" }, { 6007, "/耗材/" } }));
    EXPECT_EQ(afterSearch, "12;14");
    EXPECT_EQ(afterClear, "12;13;14");
    EXPECT_EQ(result, 14);
}

TEST_F(ApplianceModuleTest, TheKeySearchFindsOnlyTheProductWhoseWholeKeyWasTyped)
{
    FillProducts();
    std::map<std::string, std::string> found;
    Pick([&](CDialog& dlg) {
        auto* pGrid = dynamic_cast<CGridCtrl*>(dlg.GetDlgItem(6002));
        // The blanks around 13 are dropped but the one inside "1 3" is not. Text that is no key
        // finds nothing, whereas an empty box leaves the list unfiltered.
        for (const char* typed : { "13", " 13 ", "13abc", "1 3", "abc" }) {
            dlg.SetDlgItemText(6003, typed);
            Click(dlg, 6008);
            found[typed] = Keys(*pGrid);
        }
        return IDCANCEL;
    });
    EXPECT_EQ(found,
        (std::map<std::string, std::string> {
            { "13", "13" }, { " 13 ", "13" }, { "13abc", "" }, { "1 3", "" }, { "abc", "" } }));
}
