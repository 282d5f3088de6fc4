/*
 * Finds the user's home and the program's per-user folders from the environment, with the password
 * database as the fallback for the home. Both folder functions share one helper, which asks for
 * the home only when the XDG variable gives no absolute path. Nothing here creates a folder.
 */
#include "platform/sys/UserFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace sys {

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit; 16384 bytes are used then.
    std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir
        && found->pw_dir[0] == '/')
        return found->pw_dir;
    return std::string();
}

namespace {

// <$variable or home + fallback>/Quorvel/Brindo.
std::string ProgramFolderIn(const char* variable, const char* fallback)
{
    auto withoutSlash = [](std::string path) {
        // A home of "/" becomes empty, giving "/.config/Quorvel/Brindo" without a doubled slash.
        while (!path.empty() && path.back() == '/')
            path.pop_back();
        return path;
    };
    std::string base;
    if (const char* xdg = std::getenv(variable); xdg && *xdg == '/')
        base = withoutSlash(xdg);
    else if (std::string home = HomeFolder(); !home.empty())
        base = withoutSlash(home) + fallback;
    else
        return std::string();
    return base + "/Quorvel/Brindo";
}

} // namespace

std::string UserConfigFolder() { return ProgramFolderIn("XDG_CONFIG_HOME", "/.config"); }

std::string UserWorkFolder() { return ProgramFolderIn("XDG_CACHE_HOME", "/.cache"); }

} // namespace sys
