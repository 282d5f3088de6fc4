/*
 * Calls LoadPluginFromPath with bad paths, a missing entry and working entries, then checks the
 * returned view and message as well as what the call left behind inside the library. Probe reads
 * that inner state through functions the test plugin exports, looked up in the copy already in the
 * process. The plugin's counters live as long as the library does, so the tests compare values
 * from before and after a step instead of fixed totals.
 */
#include "shell/PluginLoader.h"

#include "platform/win/Wnd.h"
#include "shared/db/DbConnection.h"
#include "shared/plugin/PluginArgs.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <dlfcn.h>

namespace {

// T has to be the exact function pointer type of the exported symbol, since the cast checks
// nothing. RTLD_NOLOAD yields a handle only when the library is already resident, so a probe
// cannot load a fresh copy with reset counters by itself.
template <typename T>
T Probe(const char* name)
{
    void* module = ::dlopen(testsupport::EnvPath("BRINDO_TEST_PLUGIN").c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(module, nullptr) << "the loader must keep the library loaded";
    return module ? reinterpret_cast<T>(::dlsym(module, name)) : nullptr;
}

} // namespace

TEST(PluginLoaderTest, MissingLibraryNamesTheFullPath)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("Quillet.so");
    PluginLoadResult r = LoadPluginFromPath(path, "planCalendar", "UserName=a", nullptr);
    EXPECT_EQ(r.pView, nullptr);
    EXPECT_EQ(r.message, "模块加载失败:\r\n" + path);
}

TEST(PluginLoaderTest, RelativePathIsNotSearched)
{
    // The dynamic linker would find this bare name by its own search, and malloc is exported
    // there, so only a loader that refuses relative paths gives this message.
    PluginLoadResult r = LoadPluginFromPath("libc.so.6", "malloc", nullptr, nullptr);
    EXPECT_EQ(r.pView, nullptr);
    EXPECT_EQ(r.message, "模块加载失败:\r\nlibc.so.6");
}

TEST(PluginLoaderTest, MissingEntryKeepsTheLibraryLoaded)
{
    PluginLoadResult r = LoadPluginFromPath(testsupport::EnvPath("BRINDO_TEST_PLUGIN"), "noSuchEntry", nullptr, nullptr);
    EXPECT_EQ(r.pView, nullptr);
    EXPECT_EQ(r.message, "未找到入口点:noSuchEntry");
    EXPECT_NE(::dlopen(testsupport::EnvPath("BRINDO_TEST_PLUGIN").c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(PluginLoaderTest, EntryGetsParameterAndConnection)
{
    CDbConnection connection;
    PluginLoadResult r = LoadPluginFromPath(testsupport::EnvPath("BRINDO_TEST_PLUGIN"), "nullView", "UserName=%D5%C5", &connection);
    EXPECT_EQ(r.pView, nullptr);
    EXPECT_TRUE(r.message.empty()) << "a null view is reported by nobody";
    EXPECT_STREQ(Probe<const char* (*)()>("testLastParam")(), "UserName=%D5%C5");
    EXPECT_EQ(Probe<CDbConnection* (*)()>("testLastConnection")(), &connection);

    const int calls = Probe<int (*)()>("testCalls")();
    r = LoadPluginFromPath(testsupport::EnvPath("BRINDO_TEST_PLUGIN"), "nullView", nullptr, nullptr);
    // A library unloaded and loaded again would start its counter afresh; exactly one more shows
    // that the same copy served both calls.
    EXPECT_EQ(Probe<int (*)()>("testCalls")(), calls + 1) << "loaded again, same library state";
    // A null parameter reaches the plugin as an empty string, not as a null pointer.
    EXPECT_STREQ(Probe<const char* (*)()>("testLastParam")(), "");
}

TEST(PluginLoaderTest, ViewIsDeletedThroughThePluginsDestructor)
{
    PluginLoadResult r = LoadPluginFromPath(testsupport::EnvPath("BRINDO_TEST_PLUGIN"), "makeView", "", nullptr);
    ASSERT_NE(r.pView, nullptr);
    // Read after the view was made, so the difference below comes from this delete alone.
    const int before = Probe<int (*)()>("testViewsDeleted")();
    delete r.pView; // the host deletes through the virtual destructor
    EXPECT_EQ(Probe<int (*)()>("testViewsDeleted")(), before + 1);
}
