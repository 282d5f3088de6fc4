/*
 * Gives the updater tests their surroundings: child processes, folder snapshots, release
 * signatures and a loopback web server. Python scripts are written to a temporary file and run
 * through the shell, so a test learns the outcome from the exit code. NewWebFolder starts one
 * server on its first call and then hands out numbered subfolders of that server's root. The
 * running numbers are plain static ints, so calls must come from one thread.
 */
#include "tests/updater/UpdaterTestSupport.h"

#include "tests/support/TestSupport.h"

#include <algorithm>
#include <functional>
#include <chrono>
#include <csignal>
#include <spawn.h>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sodium.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

extern char** environ;

namespace updatertest {

int Run(const std::string& command)
{
    int status = std::system(command.c_str());
    // std::system returns a wait status: exit code 3 arrives as 768 and is unpacked to 3. A
    // command killed by a signal, or a shell that could not be started, gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quote(const std::string& s)
{
    std::string out = "'";
    for (char c : s) {
        // Nothing can be escaped inside single quotes, so the word is closed, an escaped quote
        // added and the word reopened: it's becomes 'it'\''s'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string SignRelease(const unsigned char* secretKey, const std::string& package, const std::string& version)
{
    crypto_sign_state state;
    crypto_sign_init(&state);
    // The signed message is this prefix followed by the package, in that order, which ties the
    // version to the bytes. Its first line differs from that of the signature file returned below.
    std::string prefix = "brindo-release 2\nversion " + version + "\n";
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(prefix.data()), prefix.size());
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(package.data()), package.size());
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_final_create(&state, signature, nullptr, secretKey);
    char text[sodium_base64_ENCODED_LEN(crypto_sign_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(text, sizeof text, signature, sizeof signature, sodium_base64_VARIANT_ORIGINAL);
    return "brindo-release-signature 2\nversion " + version + "\nsignature " + text + "\n";
}

int RunPython(const std::string& script)
{
    testsupport::TempDir dir;
    std::string path = dir.File("script.py");
    testsupport::WriteFileBytes(path, script);
    return Run(PythonCommand() + " " + Quote(path));
}

namespace {

// Small texts stay readable in a failure's diff; anything else becomes size and hash.
std::string Describe(const std::string& bytes)
{
    bool plain = bytes.size() <= 80;
    std::string out;
    for (char c : bytes) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (static_cast<unsigned char>(c) < 0x20)
            plain = false;
        else
            out += c;
    }
    if (plain)
        return out;
    // std::hash need only agree within one run of the program, so listings are comparable with
    // each other but not with a stored one.
    return std::to_string(bytes.size()) + " bytes #" + std::to_string(std::hash<std::string>()(bytes));
}

} // namespace

std::string TreeListing(const std::string& folder, const std::string& skip)
{
    std::vector<std::string> lines;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat st {};
        std::string path = it->path().string();
        if (!skip.empty() && fs::relative(it->path(), folder).string().rfind(skip, 0) == 0)
            continue;
        // lstat describes a link itself; stat would report its target. Folder times are left out
        // of the line because adding or removing an entry changes them.
        lstat(path.c_str(), &st);
        std::string line = fs::relative(it->path(), folder).string() + " mode=" +
                           std::to_string(st.st_mode) + " ";
        if (S_ISLNK(st.st_mode))
            line += "-> " + fs::read_symlink(it->path()).string();
        else if (S_ISREG(st.st_mode))
            line += "[" + Describe(testsupport::ReadFileBytes(path)) + "] mtime=" + std::to_string(st.st_mtime);
        lines.push_back(line);
    }
    // Directory iteration has no defined order; sorting makes two listings comparable.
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

HttpServer::HttpServer(const std::string& root)
{
    static testsupport::TempDir scratch;
    static int serial = 0;
    std::string portFile = scratch.File("port" + std::to_string(++serial));
    std::string script = scratch.File("server" + std::to_string(serial) + ".py");
    // Port 0 lets the system choose a free port. The number is written under another name and then
    // renamed, so the loop below can't read half of it.
    testsupport::WriteFileBytes(script,
        "import http.server, os, sys\n"
        "os.chdir(sys.argv[1])\n"
        "class Handler(http.server.SimpleHTTPRequestHandler):\n"
        "    def log_message(self, *args):\n"
        "        pass\n"
        "server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)\n"
        "with open(sys.argv[2] + '.tmp', 'w') as f:\n"
        "    f.write(str(server.server_port))\n"
        "os.rename(sys.argv[2] + '.tmp', sys.argv[2])\n"
        "server.serve_forever()\n");
    std::string python = PythonCommand();
    std::vector<std::string> args = {python, script, root, portFile};
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which must stay unchanged until the spawn.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, python.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return;
    m_pid = pid;
    // Waits about 5 seconds at most (500 times 10 ms). After that the port stays 0, but m_pid is
    // set and the child is still stopped on destruction.
    for (int i = 0; i < 500 && m_nPort == 0; ++i) {
        std::string text = testsupport::ReadFileBytes(portFile);
        if (!text.empty())
            m_nPort = std::atoi(text.c_str());
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

HttpServer::~HttpServer()
{
    // A failed spawn leaves -1 here, and kill(-1) would signal all processes the user may signal.
    // waitpid then reaps the child.
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

WebFolder NewWebFolder()
{
    static testsupport::TempDir root;
    // Constructed after root, so at exit the server stops before its folder object is destroyed.
    static HttpServer server(root.Path());
    static int serial = 0;
    std::string name = "site" + std::to_string(++serial) + "/";
    fs::create_directories(root.File(name));
    return {root.File(name), server.Url(name)};
}

std::string HttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_nPort) + "/" + path;
}

} // namespace updatertest
