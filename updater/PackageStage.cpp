#include "updater/PackageStage.h"

#include "updater/FirmFiles.h"

#include "platform/text/Gbk.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string RealPath(const std::string& path)
{
    char buffer[PATH_MAX];
    if (!realpath(path.c_str(), buffer))
        return std::string();
    return buffer;
}

bool IsInside(const std::string& realRoot, const std::string& realPath)
{
    if (realPath.empty())
        return false;
    if (realPath == realRoot)
        return true;
    std::string prefix = realRoot == "/" ? realRoot : realRoot + "/";
    return realPath.compare(0, prefix.size(), prefix) == 0;
}

// The nearest folder on the way to the path that already exists, resolved through any
// links; a link planted in the program folder must not carry a file outside it.
std::string ResolvedExistingAncestor(const std::string& path, const std::string& stop)
{
    std::string p = path;
    while (true) {
        size_t slash = p.find_last_of('/', p.size() > 1 ? p.size() - 2 : 0);
        if (slash == std::string::npos)
            return std::string();
        p = p.substr(0, slash == 0 ? 1 : slash);
        std::string resolved = RealPath(p);
        if (!resolved.empty())
            return resolved;
        if (errno != ENOENT || p.size() <= stop.size())
            return std::string();
    }
}

const char kWorkFolder[] = "temp";

struct StagedItem
{
    std::string relative;
    bool folder = false;
};

} // namespace

CPackageStage::~CPackageStage()
{
    Discard();
}

bool CPackageStage::Fail(const std::string& text)
{
    m_strError = text;
    return false;
}

bool CPackageStage::Begin(const std::string& programFolder)
{
    Discard();
    m_strError.clear();
    std::string native = text::NativePath(programFolder);
    if (native.empty() || native.back() != '/')
        native += '/';
    m_strProgramDir = native;
    std::string temp = native + kWorkFolder;
    if (mkdir(temp.c_str(), 0755) != 0 && errno != EEXIST)
        return Fail("无法创建临时文件夹");
    if (!m_lock.Acquire(native))
        return Fail("另一个升级程序正在安装");
    // Whatever an earlier, interrupted installation left is undone first.
    if (!update::UndoInterruptedInstallation(native)) {
        m_lock.Release();
        return Fail("上次中断的安装无法恢复");
    }
    std::string pattern = temp + "/install.XXXXXX";
    if (!mkdtemp(pattern.data()))
        return Fail("无法创建临时文件夹");
    m_strRoot = pattern + "/";
    if (mkdir((m_strRoot + "new").c_str(), 0755) != 0 || mkdir((m_strRoot + "old").c_str(), 0700) != 0) {
        Discard();
        return Fail("无法创建临时文件夹");
    }
    return true;
}

std::string CPackageStage::GetFolder() const
{
    if (m_strRoot.empty())
        return std::string();
    return text::FromNativePath(m_strRoot + "new/");
}

void CPackageStage::Discard()
{
    // While a journal is left (moves that could not be undone) its backups are needed.
    struct stat st {};
    if (!m_strRoot.empty() && lstat((m_strProgramDir + update::kInstallJournalName).c_str(), &st) != 0) {
        std::error_code ec;
        fs::remove_all(m_strRoot, ec);
    }
    m_strRoot.clear();
    m_lock.Release();
}

bool CPackageStage::Commit()
{
    m_strError.clear();
    if (m_strRoot.empty())
        return Fail("没有可安装的文件");
    std::string realProgram = RealPath(m_strProgramDir);
    if (realProgram.empty())
        return Fail("无法访问程序文件夹");
    const std::string staged = m_strRoot + "new/";

    std::vector<StagedItem> items;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(staged, ec), end; !ec && it != end; it.increment(ec)) {
        fs::file_status status = it->symlink_status(ec);
        if (ec)
            break;
        StagedItem item;
        item.relative = fs::relative(it->path(), staged, ec).string();
        if (ec)
            break;
        // "temp" is the updater's own (downloads, this staging, the journal of the moves):
        // nothing a package holds for it is installed.
        if (item.relative == kWorkFolder) {
            it.disable_recursion_pending();
            continue;
        }
        if (fs::is_directory(status))
            item.folder = true;
        else if (!fs::is_regular_file(status))
            return Fail("临时文件夹中有无法安装的文件");
        items.push_back(item);
    }
    if (ec)
        return Fail("无法读取临时文件夹");
    // A fixed order (a folder still comes before its content) makes the moves repeatable.
    std::sort(items.begin(), items.end(),
              [](const StagedItem& a, const StagedItem& b) { return a.relative < b.relative; });

    // Everything is checked before the first rename, so most refusals touch nothing.
    for (const StagedItem& item : items) {
        std::string target = m_strProgramDir + item.relative;
        std::string shown = text::FromNativePath(item.relative);
        if (!IsInside(realProgram, ResolvedExistingAncestor(target, m_strProgramDir)))
            return Fail("文件 " + shown + " 将安装到程序文件夹之外");
        struct stat st {};
        if (lstat(target.c_str(), &st) != 0)
            continue;
        if (item.folder) {
            if (!IsInside(realProgram, RealPath(target)))
                return Fail("文件夹 " + shown + " 指向程序文件夹之外");
            if (stat(target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                return Fail("无法安装文件夹 " + shown + ": 同名的文件已经存在");
        } else if (S_ISDIR(st.st_mode)) {
            return Fail("无法安装文件 " + shown + ": 同名的文件夹已经存在");
        }
    }

    // The plan, in the order the moves are made; the journal records it first.
    std::vector<update::InstallMove> moves;
    int backups = 0;
    for (const StagedItem& item : items) {
        struct stat st {};
        bool exists = lstat((m_strProgramDir + item.relative).c_str(), &st) == 0;
        // A folder that exists stays; so does a file of the firm's that exists.
        if (exists && (item.folder || IsFirmFile(item.relative)))
            continue;
        update::InstallMove move;
        move.relative = item.relative;
        move.folder = item.folder;
        move.backup = !item.folder && exists ? backups++ : -1;
        moves.push_back(move);
    }
    std::string error;
    if (!update::RunJournalledMoves(m_strProgramDir, m_strRoot, moves, error))
        return Fail(error);
    Discard();
    return true;
}
