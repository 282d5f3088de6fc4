#include "tests/updater/UpdaterTestSupport.h"

#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace updatertest {

int Run(const std::string& command)
{
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quote(const std::string& s)
{
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

int RunPython(const std::string& script)
{
    testsupport::TempDir dir;
    std::string path = dir.File("script.py");
    testsupport::WriteFileBytes(path, script);
    return Run(PythonCommand() + " " + Quote(path));
}

std::string TreeListing(const std::string& folder)
{
    std::vector<std::string> lines;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat st {};
        std::string path = it->path().string();
        lstat(path.c_str(), &st);
        std::string line = fs::relative(it->path(), folder).string() + " mode=" +
                           std::to_string(st.st_mode) + " ";
        if (S_ISLNK(st.st_mode))
            line += "-> " + fs::read_symlink(it->path()).string();
        else if (S_ISREG(st.st_mode))
            line += "[" + testsupport::ReadFileBytes(path) + "] mtime=" + std::to_string(st.st_mtime);
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

std::string PythonCommand()
{
    // The distribution's interpreter starts faster than a version-manager shim.
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

std::string ScriptPath(const std::string& name)
{
    const char* source = std::getenv("BRINDO_SOURCE_DIR");
    return std::string(source ? source : ".") + "/scripts/" + name;
}

} // namespace updatertest
