/*
 * Checks the tables that turn menu and navigation bar ids into view or plugin commands, together
 * with the helpers that build filters, user parameters and library file names from them. Most
 * tests only look up an id or call a helper and compare the result exactly, spaces included. The
 * last one builds a real database with an external tool, loads the account's rights into the
 * process-wide privilege text and asks for each right that the plugin table demands.
 */
#include "shell/CommandTable.h"

#include "shared/db/DbConnection.h"
#include "shared/db/DbFunctions.h"
#include "shared/settings/Privilege.h"
#include "tests/platform/db/DbTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

using namespace cmd;

TEST(CommandTableTest, ViewCommandsGiveClassKeyAndFilterByUser)
{
    struct Case
    {
        unsigned id;
        std::string user;
        const char* viewClass;
        const char* key;
        // Tells a command that sets no filter from one that does; the text alone would not show
        // the difference clearly.
        bool filterSet;
        std::string filter;
    };
    // Handler filters depend on the exact user name: 32819 sets none for roded, but gives "
    // Handler='Roded' " for Roded. The spacing counts as well, as in " IsProvider<1 " for 32773
    // against " IsProvider < 1 " for 32815.
    const Case cases[] = {
        { 32773, "roded", "CCustomerListView", "CCustomerListView", true, " IsProvider<1 " },
        { 32802, "zhang", "CCustomerListView", "CCustomerListView", true, " (IsReseller=1 or Category='代理商')" },
        { 32804, "zhang", "CCustomerSearchView", "CCustomerSearchView", true, " (IsReseller=1 or Category='代理商') " },
        { 32815, "", "CCustomerSearchView", "CCustomerSearchView", true, " IsProvider < 1 " },
        { 32806, "roded", "CCustomerListView", "CCustomerListView", true, " IsProvider=1 " },
        { 32786, "zhang", "COrderListView", "OrderListView", false, "" },
        { 32819, "roded", "CTraceSearchView", "CTraceSearchView", false, "" },
        { 32819, "Roded", "CTraceSearchView", "CTraceSearchView", true, " Handler='Roded' " },
        { 32821, "zhang", "CTrackPlanSearchView", "CTrackPlanSearchView", true, " Handler='zhang' " },
        { 32821, "", "CTrackPlanSearchView", "CTrackPlanSearchView", true, " Handler='' " },
        { 32828, "zhang", "CDataListView", "CDataListView_PayMode", false, "" },
        { 32820, "zhang", "CQuilletListView", "CQuilletListView", false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.user);
        const ViewCommand* v = FindViewCommand(c.id);
        ASSERT_NE(v, nullptr);
        EXPECT_STREQ(v->viewClass, c.viewClass);
        EXPECT_STREQ(v->key, c.key);
        // Reset for each case, so a flag left from the case before can't hide a missing write.
        bool set = false;
        EXPECT_EQ(ViewFilter(*v, c.user, &set), c.filter);
        EXPECT_EQ(set, c.filterSet);
    }
}

TEST(CommandTableTest, ReservedCommandsAndUserNames)
{
    for (unsigned id : { 32806u, 32807u, 32797u, 32805u })
        EXPECT_EQ(FindViewCommand(id)->check, Check::RodedOnly) << id;
    EXPECT_EQ(FindPluginCommand(32846)->check, Check::RodedOnly);
    EXPECT_EQ(FindPluginCommand(32855)->check, Check::Right);
    EXPECT_STREQ(FindPluginCommand(32855)->right, "发放工资");
    // Providers are listed without a user name.
    EXPECT_FALSE(FindViewCommand(32806)->setUserName);
    EXPECT_TRUE(FindViewCommand(32773)->setUserName);

    EXPECT_TRUE(IsRoded("roded"));
    // The match is exact: another case, a trailing space or an empty name does not count.
    for (const char* other : { "Roded", "RODED", "roded ", "", "zhang" })
        EXPECT_FALSE(IsRoded(other)) << other;
}

TEST(CommandTableTest, HandlerConditionDoublesQuotes)
{
    // A single quote inside an SQL literal would end it, so the quote in O'Brien is doubled.
    EXPECT_EQ(HandlerFilter("O'Brien"), " Handler='O''Brien' ");
}

TEST(CommandTableTest, UserParamPercentEncodesGbkBytes)
{
    EXPECT_EQ(UserParam(""), "UserName=");
    EXPECT_EQ(UserParam("roded7"), "UserName=roded7");
    // Each of the two characters becomes two GBK bytes, D5 C5 and C8 FD, not the three it would
    // take in UTF-8. ASCII letters and digits pass unchanged.
    EXPECT_EQ(UserParam("张三"), "UserName=%D5%C5%C8%FD");
    // A bare & would read as the start of another parameter, so it becomes %26, and the space
    // becomes %20.
    EXPECT_EQ(UserParam("a b&c"), "UserName=a%20b%26c");
}

TEST(CommandTableTest, LibraryFilesOfThisPlatform)
{
    EXPECT_EQ(PluginLibraryFile("Appliance.dll"), "Appliance.so");
    // The ending is recognised in capitals too, and a name that already ends in .so stays as it
    // is.
    EXPECT_EQ(PluginLibraryFile("Quillet.DLL"), "Quillet.so");
    EXPECT_EQ(PluginLibraryFile("Other.so"), "Other.so");
}

TEST(CommandTableTest, EveryMenuAndBarIdHasOneMeaning)
{
    // Ids that are valid in the menu though neither command table has to know them.
    const std::set<unsigned> others = { 32818, 32842, 32843, 57665, 57664, 32836, 32837 };
    // Filled from the menu first, where a failed insert reveals a duplicate, then used to check
    // that each bar item also exists in the menu.
    std::set<unsigned> seen;
    for (const Popup& p : MainMenu())
        for (const Entry& e : p.entries)
            if (e.caption) {
                const bool known = FindViewCommand(e.id) || FindPluginCommand(e.id) || others.count(e.id);
                EXPECT_TRUE(known) << e.id;
                EXPECT_TRUE(seen.insert(e.id).second) << "menu id twice: " << e.id;
            }
    // ASSERT, not EXPECT, because folder 4 is indexed below.
    ASSERT_EQ(NavigationFolders().size(), 8u);
    for (const Folder& f : NavigationFolders())
        for (const Entry& e : f.items)
            EXPECT_TRUE(seen.count(e.id)) << "bar item without a menu entry: " << e.id;
    // The crossed captions of the two work-plan commands.
    EXPECT_STREQ(NavigationFolders()[4].items[2].caption, "工作计划");
    // The same caption leads to 32834 in the bar but to 32832 in the menu, so matching the two by
    // caption would pick the wrong command.
    EXPECT_EQ(NavigationFolders()[4].items[2].id, 32834u);
    EXPECT_STREQ(MainMenu()[4].entries[2].caption, "工作计划(&3)");
    EXPECT_EQ(MainMenu()[4].entries[2].id, 32832u);
}

TEST(CommandTableTest, FreshDatabaseAccountHoldsEveryRightTheProgramChecks)
{
    testsupport::TempDir dir;
    const std::string file = dir.File("brindo.mdb");
    // The tool's path comes from the environment. The quotes keep paths with spaces whole in the
    // shell.
    const std::string command = "'" + testsupport::EnvPath("BRINDO_INITDB") + "' '" + dbtest::SchemaPath() + "' '" + file + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    CDbConnection db;
    ASSERT_EQ(db.Open("Provider=SQLite;Data Source=" + file), 1) << db.m_strError;
    std::string rights;
    ASSERT_EQ(QueryFirstColumn(&db, "select Privilege from UserData where UserName='roded'", rights), 1);
    SetPrivilegeText(rights);
    // Counts the rights tested, since a table without any such entry would otherwise pass the loop
    // unnoticed.
    int checked = 0;
    for (const PluginCommand& c : PluginCommands()) {
        if (c.check != Check::Right)
            continue;
        ++checked;
        EXPECT_TRUE(HasPrivilege(c.right)) << c.right;
    }
    EXPECT_GT(checked, 0);
    EXPECT_TRUE(HasPrivilege(kAddOrderRight));
    // The privilege text is shared by the whole process, so the rights loaded here must not stay
    // for later tests.
    SetPrivilegeText("");
}
