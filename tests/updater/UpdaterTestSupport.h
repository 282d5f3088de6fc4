#pragma once
// Helpers for the updater tests: running small shell and python3 scripts, and a listing
// of a folder tree with contents, modes and link targets to compare before and after.

#include <string>
#include <vector>

namespace updatertest {

// Runs a shell command; its exit code.
int Run(const std::string& command);
// Runs a python3 script given as text; its exit code.
int RunPython(const std::string& script);
// One line per entry under the folder, sorted: path, mode, content or link target. Paths
// starting with skip (when given) are left out.
std::string TreeListing(const std::string& folder, const std::string& skip = std::string());
// The python3 interpreter to run.
std::string PythonCommand();
// The repository's scripts/ folder.
std::string ScriptPath(const std::string& name);
// A quoted shell word.
std::string Quote(const std::string& s);
// The text of a release's signature file (as scripts/sign-release.py writes it) for the
// package's bytes and the version, signed with a libsodium Ed25519 secret key.
std::string SignRelease(const unsigned char* secretKey, const std::string& package, const std::string& version);

// python3's http.server serving a folder on a free loopback port, stopped on destruction.
class HttpServer
{
public:
    explicit HttpServer(const std::string& root);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    int Port() const { return m_nPort; }
    std::string Url(const std::string& path) const;

private:
    int m_pid = -1;
    int m_nPort = 0;
};

// A folder of its own (ending with '/') under one http.server shared by the whole test
// program, and the address of that folder; starting a server per test costs more than
// most tests.
struct WebFolder
{
    std::string path;
    std::string url;
};
WebFolder NewWebFolder();

} // namespace updatertest
