/*
 * Turns a library path and an entry name into a view by opening the library, finding the entry and
 * calling it with the parameter text and the connection. The first step that fails fills the
 * message and leaves the view null.
 */
#include "shell/PluginLoader.h"

#include "platform/text/Gbk.h"
#include "shared/plugin/PluginArgs.h"
#include "shared/settings/TextHelpers.h"

#include <dlfcn.h>

PluginLoadResult LoadPluginFromPath(const std::string& path, const char* entry, const char* param,
                                    CDbConnection* pConnection)
{
    PluginLoadResult result;
    const std::string native = text::NativePath(path);
    // Only an absolute path: a bare name would let the loader search the system's folders.
    void* module = native.empty() || native[0] != '/' ? nullptr : ::dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        result.message = "模块加载失败:\r\n" + path;
        return result;
    }
    void* proc = ::dlsym(module, entry);
    if (!proc) {
        result.message = std::string("未找到入口点:") + entry;
        return result;
    }
    // A local of this function: the entry must not keep its address after returning.
    PluginArgs args;
    args.m_strParam = param ? param : "";
    args.m_pConnection = pConnection;
    // An entry that returns null leaves the message empty, so callers have to test pView itself.
    result.pView = reinterpret_cast<PluginEntryProc>(proc)(&args);
    return result;
}

PluginLoadResult LoadPluginLibraryView(const std::string& libraryFile, const char* entry, const char* param,
                                       CDbConnection* pConnection)
{
    return LoadPluginFromPath(GetAppDir() + libraryFile, entry, param, pConnection);
}
