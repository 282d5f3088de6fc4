#include "shared/update/InstallJournal.h"

#include "platform/sys/FileIo.h"
#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace update {

namespace {

const char kJournalHeader[] = "brindo-install-journal 1";
const char kStagePrefix[] = "install.";

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Names may hold any byte but '/' and NUL; blanks, line ends and '%' are written as %XX
// so that one line holds one record.
std::string Escape(const std::string& s)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (c <= 0x20 || c == 0x7F || c == '%') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool Unescape(const std::string& s, std::string& out)
{
    out.clear();
    auto value = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size() || value(s[i + 1]) < 0 || value(s[i + 2]) < 0)
            return false;
        out += static_cast<char>(value(s[i + 1]) * 16 + value(s[i + 2]));
        i += 2;
    }
    return true;
}

// A path that stays under the folder it is joined to.
bool IsSafeRelative(const std::string& relative)
{
    if (relative.empty() || relative[0] == '/' || relative.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        std::string part = relative.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

bool SyncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool WriteJournal(const std::string& programDir, const std::string& stageName, const std::vector<InstallMove>& moves)
{
    std::string text = std::string(kJournalHeader) + "\nstage " + Escape(stageName) + "\n";
    for (const InstallMove& m : moves) {
        if (m.folder)
            text += "D " + Escape(m.relative) + "\n";
        else
            text += "F " + (m.backup < 0 ? std::string("-") : std::to_string(m.backup)) + " " + Escape(m.relative) + "\n";
    }
    text += "end\n";
    // Only a whole journal ever has the journal's name; a directory sync makes the name last.
    if (!sys::WriteFileAtomically(programDir + kInstallJournalName, text))
        return false;
    return SyncFolder(programDir + "temp");
}

bool ReadJournal(const std::string& path, std::string& stageName, std::vector<InstallMove>& moves)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    std::fclose(f);

    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            return false; // every record ends with a line end
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.size() < 3 || lines.front() != kJournalHeader || lines.back() != "end" ||
        lines[1].compare(0, 6, "stage ") != 0 || !Unescape(lines[1].substr(6), stageName) ||
        stageName.compare(0, sizeof kStagePrefix - 1, kStagePrefix) != 0 || !IsSafeRelative(stageName) ||
        stageName.find('/') != std::string::npos)
        return false;
    moves.clear();
    for (size_t i = 2; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        InstallMove m;
        std::string name;
        if (line.compare(0, 2, "D ") == 0) {
            m.folder = true;
            name = line.substr(2);
        } else if (line.compare(0, 2, "F ") == 0) {
            size_t blank = line.find(' ', 2);
            if (blank == std::string::npos)
                return false;
            std::string backup = line.substr(2, blank - 2);
            long long number = -1;
            if (backup != "-" && (!text::ParseLong(backup, number) || number < 0 || number > 1000000000))
                return false;
            m.backup = static_cast<int>(number);
            name = line.substr(blank + 1);
        } else {
            return false;
        }
        if (!Unescape(name, m.relative) || !IsSafeRelative(m.relative))
            return false;
        moves.push_back(m);
    }
    return true;
}

// Puts back what the moves changed, whichever of them were made: a backup still in "old/"
// goes back over its target, a new file whose staged copy is gone (it was moved in) is
// removed, and folders made for the installation are removed again once empty.
bool UndoMoves(const std::string& programDir, const std::string& stageRoot, const std::vector<InstallMove>& moves)
{
    bool ok = true;
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
        const std::string target = programDir + it->relative;
        if (it->folder) {
            // One that is not empty (someone put a file there) stays; it changes no program file.
            ::rmdir(target.c_str());
        } else if (it->backup >= 0) {
            const std::string backup = stageRoot + "old/" + std::to_string(it->backup);
            if (Exists(backup) && ::rename(backup.c_str(), target.c_str()) != 0)
                ok = false;
        } else if (!Exists(stageRoot + "new/" + it->relative) && Exists(target)) {
            if (::unlink(target.c_str()) != 0)
                ok = false;
        }
    }
    return ok;
}

// Tests stop an installation after a given number of moves, as a power cut or a kill
// would: BRINDO_TEST_KILL_INSTALL_AFTER=N ends the process with SIGKILL right after the
// N-th rename. Unset in normal use.
class FaultPoint
{
public:
    FaultPoint()
    {
        long long n = 0;
        const char* value = std::getenv("BRINDO_TEST_KILL_INSTALL_AFTER");
        if (value && text::ParseLong(value, n) && n > 0)
            m_nLeft = n;
    }
    void AfterRename()
    {
        if (m_nLeft > 0 && --m_nLeft == 0)
            ::raise(SIGKILL);
    }

private:
    long long m_nLeft = 0;
};

void RemoveStaleStages(const std::string& programDir)
{
    const std::string temp = programDir + "temp/";
    DIR* dir = ::opendir(temp.c_str());
    if (!dir)
        return;
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        struct stat st {};
        if (name.compare(0, sizeof kStagePrefix - 1, kStagePrefix) != 0 || ::lstat((temp + name).c_str(), &st) != 0)
            continue;
        // Staging folders, and a journal's temporary file from a write that was cut short.
        if (S_ISDIR(st.st_mode) || name.rfind("install.journal.", 0) == 0)
            stale.push_back(temp + name);
    }
    ::closedir(dir);
    for (const std::string& path : stale) {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
}

std::string NativeDir(const std::string& folder)
{
    std::string dir = text::NativePath(folder);
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

} // namespace

CInstallLock::~CInstallLock()
{
    Release();
}

bool CInstallLock::Acquire(const std::string& programDir)
{
    Release();
    int fd = ::open((programDir + "temp").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void CInstallLock::Release()
{
    if (m_fd >= 0) {
        ::close(m_fd); // closing drops the lock
        m_fd = -1;
    }
}

bool RunJournalledMoves(const std::string& programDir, const std::string& stageRoot,
                        const std::vector<InstallMove>& moves, std::string& error)
{
    error.clear();
    std::string stageName = stageRoot.substr(0, stageRoot.size() - 1);
    stageName = stageName.substr(stageName.rfind('/') + 1);
    const std::string journal = programDir + kInstallJournalName;
    if (!WriteJournal(programDir, stageName, moves)) {
        error = "无法写入安装日志";
        return false;
    }
    FaultPoint fault;
    for (const InstallMove& m : moves) {
        const std::string target = programDir + m.relative;
        const std::string shown = text::FromNativePath(m.relative);
        if (m.folder) {
            if (::mkdir(target.c_str(), 0755) != 0) {
                error = "无法创建文件夹 " + shown;
                break;
            }
            continue;
        }
        if (m.backup >= 0) {
            const std::string backup = stageRoot + "old/" + std::to_string(m.backup);
            if (::rename(target.c_str(), backup.c_str()) != 0) {
                error = "无法替换文件 " + shown;
                break;
            }
            fault.AfterRename();
        }
        if (::rename((stageRoot + "new/" + m.relative).c_str(), target.c_str()) != 0) {
            error = "无法替换文件 " + shown;
            break;
        }
        fault.AfterRename();
    }
    if (!error.empty() && !UndoMoves(programDir, stageRoot, moves)) {
        // The journal stays: the next start tries again to put the old files back.
        error += "\r\n无法恢复原来的文件, 下次启动时再试";
        return false;
    }
    ::unlink(journal.c_str());
    SyncFolder(programDir + "temp");
    return error.empty();
}

bool RecoverInterruptedInstallation(const std::string& programFolder)
{
    const std::string dir = NativeDir(programFolder);
    struct stat st {};
    if (::stat((dir + "temp").c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return true; // nothing was ever staged here
    CInstallLock lock;
    if (!lock.Acquire(dir))
        return false; // an installation is running right now; it cleans up itself
    return UndoInterruptedInstallation(dir);
}

bool UndoInterruptedInstallation(const std::string& dir)
{
    const std::string journal = dir + kInstallJournalName;
    if (Exists(journal)) {
        std::string stageName;
        std::vector<InstallMove> moves;
        // A journal we cannot read is kept, and so is every staging folder with it.
        if (!ReadJournal(journal, stageName, moves) || !UndoMoves(dir, dir + "temp/" + stageName + "/", moves))
            return false;
        ::unlink(journal.c_str());
        SyncFolder(dir + "temp");
    }
    RemoveStaleStages(dir);
    return true;
}

} // namespace update
