// The built Payrill.so as the main program meets it: its exports, the views through the
// program's loader, and the 发放工资 and 查询工资 commands.
#include "plugins/payrill/PayrillView.h"
#include "plugins/payrill/WageSearchView.h"
#include "shared/plugin/PluginArgs.h"
#include "shared/settings/Privilege.h"
#include "shell/CommandTable.h"
#include "shell/LoginDlg.h"
#include "shell/MainFrame.h"
#include "shell/PluginLoader.h"
#include "tests/plugins/payrill/WageTest.h"
#include "tests/support/FrameLogin.h"
#include "tests/support/ModuleExports.h"
#include "tests/support/TestSupport.h"

#include <dlfcn.h>

#include <filesystem>

namespace {

// Tests the compiled library from three distances: its raw symbols, the views that
// LoadPluginFromPath makes from it, and the menu commands of a logged-in frame. Module opens the
// library once, at the path taken from the environment, and keeps the handle for the rest of the
// process; a failed open is kept as null and not tried again. The loader and frame tests do not
// use that handle but go through the program's own loading.
void* Module()
{
    // RTLD_NOW resolves the functions at once, so an undefined one gives null here instead of
    // ending the process at a later call. RTLD_LOCAL keeps the library's symbols from serving
    // others loaded afterwards.
    static void* module = ::dlopen(testsupport::EnvPath("BRINDO_PAYRILL_MODULE").c_str(), RTLD_NOW | RTLD_LOCAL);
    return module;
}

class PayrillModuleTest : public WageTest
{
};

} // namespace

TEST_F(PayrillModuleTest, ExportsItsTwoEntriesByNameAndNeedsOnlyTheSharedLibrary)
{
    // Must stop the test, because dlsym takes a null handle as the default search scope and would
    // look outside this library.
    ASSERT_NE(Module(), nullptr) << ::dlerror();
    moduletest::ExpectEntriesAndSharedLibraryOnly(testsupport::EnvPath("BRINDO_PAYRILL_MODULE"), { "listWage", "searchWage" });
    EXPECT_EQ(reinterpret_cast<PluginEntryProc>(::dlsym(Module(), "listWage"))(nullptr), nullptr);
}

TEST_F(PayrillModuleTest, TheLoaderGetsUncreatedViewsWithTheDecodedUserName)
{
    struct Case
    {
        const char* entry;
        const char* param;
        const char* user;
    };
    // The four percent escapes become four raw bytes, with no conversion to UTF-8; a missing
    // UserName gives an empty name.
    const Case cases[] = {
        { "listWage", "", "" },
        { "searchWage", "UserName=%D5%C5%C8%FD", "\xD5\xC5\xC8\xFD" },
        { "searchWage", "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + c.param);
        PluginLoadResult r = LoadPluginFromPath(testsupport::EnvPath("BRINDO_PAYRILL_MODULE"), c.entry, c.param, &m_db);
        ASSERT_TRUE(r.message.empty()) << r.message;
        ASSERT_NE(r.pView, nullptr);
        // The loader hands over an object without a window. The caller creates it below, and the
        // grid is looked at only after that.
        EXPECT_EQ(r.pView->GetSafeHwnd(), nullptr);
        auto* pView = dynamic_cast<CWageView*>(r.pView);
        ASSERT_NE(pView, nullptr);
        EXPECT_EQ(pView->m_pConnection, &m_db);
        EXPECT_EQ(pView->m_strUserName, c.user);
        // Both entries give a CWageView, so this second cast is what tells the search from the
        // sheet.
        EXPECT_EQ(dynamic_cast<CWageSearchView*>(r.pView) != nullptr, std::string(c.entry) == "searchWage");
        ASSERT_TRUE(
            r.pView->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 500), &m_frame, 100));
        EXPECT_EQ(pView->GetGrid().GetDlgCtrlID(), 5001);
        delete r.pView; // through the virtual destructor, in the library's code
    }
}

TEST_F(PayrillModuleTest, TheWageCommandsOpenTheSheetWithTheRightAndTheSearchForEveryone)
{
    // zhang starts without the 发放工资 right. Two people are paid in the same month, so the search
    // can show that it filters by name.
    Exec("insert into UserData(UserName, UserPass, Privilege) values ('zhang', 'Pw1', '查询客户')");
    Exec("insert into WageData(WageTerm, StaffName, BaseWage) values ('" + m_month + "', 'zhang', 3000), ('"
        + m_month + "', 'li', 2000)");
    m_db.Close();
    // The library must lie in m_dir as Payrill.so before the first command that loads it.
    std::filesystem::copy_file(testsupport::EnvPath("BRINDO_PAYRILL_MODULE"), m_dir.File("Payrill.so"));
    auto frame = testsupport::StartFrameAs(m_hooks, "zhang", "Pw1");
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->m_strUserName, "zhang");
    m_messages.clear();

    frame->RunCommand(32855);
    EXPECT_EQ(m_messages, std::vector<std::string> { cmd::kNoRightText });
    // The cast gives null both for no view and for another view, so this holds whatever the frame
    // shows after the refusal.
    EXPECT_EQ(dynamic_cast<CPayrillView*>(frame->m_wndViewHolder.GetView()), nullptr);

    m_messages.clear();
    frame->RunCommand(32856);
    auto* pSearch = dynamic_cast<CWageSearchView*>(frame->m_wndViewHolder.GetView());
    ASSERT_NE(pSearch, nullptr);
    EXPECT_EQ(pSearch->m_strUserName, "zhang");
    // li's row of the same month is left out: the search is bound to the name the frame logged in
    // with.
    EXPECT_EQ(ColumnText(pSearch->GetGrid(), 2), "zhang");
    EXPECT_NE(frame->GetWindowText().find("查询工资"), std::string::npos);

    // The right is granted while the frame is running, and the next command goes by it without a
    // new login.
    SetPrivilegeText("查询客户,发放工资");
    frame->RunCommand(32855);
    EXPECT_TRUE(m_messages.empty());
    auto* pSheet = dynamic_cast<CPayrillView*>(frame->m_wndViewHolder.GetView());
    ASSERT_NE(pSheet, nullptr);
    // The sheet lists everyone, the row inserted last on top.
    EXPECT_EQ(ColumnText(pSheet->GetGrid(), 2), "li;zhang");
    EXPECT_NE(frame->GetWindowText().find("发放工资"), std::string::npos);
    frame->DestroyWindow();
}
