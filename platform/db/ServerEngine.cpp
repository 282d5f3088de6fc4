/*
 * Loads the server engine's library when its entries are first asked for, and afterwards hands out
 * the same table, or the same failure text, without trying again. The connecting wait is an
 * atomic, so one thread can change it while another reads it.
 */
#include "platform/db/ServerEngine.h"

#include "platform/text/Gbk.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace db {

namespace {

const int kConnectWaitMs = 10000;
std::atomic<int> g_connectWaitMs{kConnectWaitMs};

// libbrindo_pg.so from the folder this library was loaded from.
std::string ServerEnginePath()
{
    Dl_info info {};
    // The address of a function compiled in here tells which file it was loaded from:
    // "/opt/app/libbrindo.so" leads to "/opt/app/libbrindo_pg.so". Without a slash the bare name
    // remains, and dlopen searches its usual folders for it.
    std::string path = dladdr(reinterpret_cast<void*>(&ServerEngine), &info) && info.dli_fname ? info.dli_fname : "";
    const size_t slash = path.rfind('/');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return path + "libbrindo_pg.so";
}

} // namespace

const ServerEngineEntries* ServerEngine(std::string& error)
{
    static std::once_flag once;
    static const ServerEngineEntries* entries = nullptr;
    static std::string failure;
    std::call_once(once, [] {
        const std::string path = ServerEnginePath();
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); // kept for the process's life
        auto* entry = handle ? reinterpret_cast<const ServerEngineEntries* (*)()>(dlsym(handle, "brindo_server_engine"))
                             : nullptr;
        if (entry) {
            entries = entry();
            return;
        }
        const char* why = dlerror();
        failure = "无法加载数据库服务器的访问模块 " + text::FromUtf8Lenient(path) + "。 (" +
                  text::FromUtf8Lenient(why ? why : "") + ")";
    });
    if (!entries)
        error = failure;
    return entries;
}

int ConnectWaitMs()
{
    return g_connectWaitMs;
}

void SetConnectWaitForTesting(int ms)
{
    g_connectWaitMs = ms > 0 ? ms : kConnectWaitMs;
}

} // namespace db
