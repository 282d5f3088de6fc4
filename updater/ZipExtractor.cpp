/*
 * Unpacks a zip archive through minizip, one entry at a time, into a folder. A caller opens the
 * archive, moves with GoToFirstEntry and GoToNextEntry, and calls GetEntryInfo or ExtractEntry for
 * the entry the handle stands on. GetEntryInfo passes the stored name through ResolveEntryName; an
 * entry whose name or type is refused carries a nameError and no nativeName. ExtractEntry writes a
 * temporary file beside the target and renames it only after size, checksum and attributes are
 * settled, so a failure leaves an existing file as it was.
 */
#include "updater/ZipExtractor.h"

#include "platform/text/Gbk.h"

#include <QString>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Room for any name a zip can store that a file system can take; a longer stored name
// would come back cut, and a cut name must never be written.
constexpr size_t kNameBuffer = 4096;
constexpr size_t kCommentBuffer = 256;
constexpr size_t kCopyBlock = 2048;

unzFile Archive(void* handle) { return static_cast<unzFile>(handle); }

// Decoding replaces malformed bytes with a substitute character, so a malformed name does not come
// back the same from the round trip.
bool IsValidUtf8(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUtf8() ==
           QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// Creates missing parents first by calling itself on the part before the last slash; "/" and an
// empty path end the recursion. A path that exists but is not a folder gives false.
bool EnsureNativeFolder(const std::string& path)
{
    if (path.empty())
        return true;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    // Without trimming, the last slash of "/a/b/" would give "/a/b" as its own parent.
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    size_t slash = trimmed.rfind('/');
    if (slash != std::string::npos && slash > 0 && !EnsureNativeFolder(trimmed.substr(0, slash)))
        return false;
    if (mkdir(trimmed.c_str(), 0755) == 0)
        return true;
    // Another process may have made the folder since the first stat, which is as good as making it
    // here.
    return errno == EEXIST && stat(trimmed.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string JoinNative(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// The permission bits a file entry gets: the Unix bits the archive stored when it has
// them (set-id and sticky bits dropped), else read-write or read-only from the DOS
// attribute.
mode_t EntryFileMode(const ZipEntryInfo& info)
{
    if (HasUnixPermissions(info))
        return static_cast<mode_t>((info.externalAttributes >> 16) & 0777);
    return (info.externalAttributes & 1) ? 0444 : 0644;
}

} // namespace

// The upper 16 bits hold the Unix mode: 0x81A40000 gives 0100644, and the mask leaves 0644. A mode
// without permission bits counts as none stored, so EntryFileMode falls back to the DOS attribute.
bool HasUnixPermissions(const ZipEntryInfo& info)
{
    return ((info.externalAttributes >> 16) & 0777) != 0;
}

// The high half is the date, the low half the time, taken as local time. Time 0x645D gives hour
// 12, minute 34 and 29 two-second units, so 12:34:58.
int64_t DosDateTimeToUnix(uint32_t dosDateTime)
{
    uint32_t date = dosDateTime >> 16;
    uint32_t time = dosDateTime & 0xFFFF;
    struct tm tm {};
    // DOS counts years from 1980 and struct tm from 1900: a stored 45 becomes 125, which is 2025.
    tm.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
    tm.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    tm.tm_mday = static_cast<int>(date & 0x1F);
    tm.tm_hour = static_cast<int>((time >> 11) & 0x1F);
    tm.tm_min = static_cast<int>((time >> 5) & 0x3F);
    tm.tm_sec = static_cast<int>(time & 0x1F) * 2;
    // Lets mktime find out whether daylight saving time applied at that moment.
    tm.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&tm));
}

bool ApplyEntryFileTime(const std::string& nativePath, uint32_t dosDateTime)
{
    struct timespec times[2] {};
    // Leaves the access time alone; only the modification time is set.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(DosDateTimeToUnix(dosDateTime));
    return utimensat(AT_FDCWD, nativePath.c_str(), times, 0) == 0;
}

bool EnsureFolder(const std::string& path)
{
    return EnsureNativeFolder(text::NativePath(path));
}

bool EnsureParentFolder(const std::string& filePath)
{
    std::string native = text::NativePath(filePath);
    size_t slash = native.rfind('/');
    // A bare file name has no parent to create and gives false, while "/name" has an empty parent
    // and succeeds.
    if (slash == std::string::npos)
        return false;
    return EnsureNativeFolder(native.substr(0, slash));
}

// Decodes the stored name, cuts it at both kinds of slash and joins the accepted parts with "/":
// "dir\.\a.txt" becomes "dir/a.txt". On failure nativeName is empty and error says why.
bool ResolveEntryName(const std::string& storedName, bool utf8, std::string& nativeName,
                      std::string& error)
{
    nativeName.clear();
    error.clear();
    std::string decoded;
    // Decoding comes before splitting because the second byte of a GBK character can equal "\" and
    // would be taken for a separator.
    if (utf8) {
        if (!IsValidUtf8(storedName)) {
            error = "文件名不是有效的 UTF-8 文本";
            return false;
        }
        decoded = storedName;
    } else if (!text::GbkToUtf8(storedName, decoded)) {
        error = "文件名无法按 GBK 解码";
        return false;
    }
    if (decoded.empty()) {
        error = "文件名为空";
        return false;
    }
    if (decoded[0] == '/' || decoded[0] == '\\') {
        error = "文件名是绝对路径";
        return false;
    }
    // "\" separates folders in names written on the system's original platform, so it is
    // read as a separator: "..\x" must not slip past the ".." check as one odd name.
    std::string part;
    bool first = true;
    auto takePart = [&]() -> bool {
        if (first && part.size() >= 2 && part[1] == ':' &&
            ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'))) {
            error = "文件名带有盘符";
            return false;
        }
        first = false;
        // Empty and "." parts are dropped, so "a//b" becomes "a/b" and a folder's "dir/" becomes
        // "dir".
        if (part.empty() || part == ".") {
            part.clear();
            return true;
        }
        if (part == "..") {
            error = "文件名含有 \"..\"";
            return false;
        }
        if (!nativeName.empty())
            nativeName += '/';
        nativeName += part;
        part.clear();
        return true;
    };
    for (char c : decoded) {
        if (c == '/' || c == '\\') {
            if (!takePart())
                break;
        } else {
            part += c;
        }
    }
    // The last part has no separator after it, so it is taken here unless an error already stopped
    // the loop.
    if (error.empty())
        takePart();
    if (!error.empty()) {
        nativeName.clear();
        return false;
    }
    // A name such as "./" has only dropped parts and leaves nothing to write to.
    if (nativeName.empty()) {
        error = "文件名为空";
        return false;
    }
    return true;
}

CZipExtractor::~CZipExtractor()
{
    Close();
}

bool CZipExtractor::Fail(const std::string& text)
{
    m_strError = text;
    return false;
}

bool CZipExtractor::Open(const std::string& path)
{
    Close();
    m_strError.clear();
    if (path.empty())
        return Fail("没有指定升级文件包");
    std::string native = text::NativePath(path);
    if (native[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd))
            native = JoinNative(cwd, native);
    }
    m_archive = unzOpen(native.c_str());
    if (!m_archive)
        return Fail("无法打开升级文件包: " + path);
    return true;
}

// Closes an entry still open before the archive itself. Clearing the handle lets Open and the
// destructor call this at any time.
void CZipExtractor::Close()
{
    if (!m_archive)
        return;
    unzCloseCurrentFile(Archive(m_archive));
    unzClose(Archive(m_archive));
    m_archive = nullptr;
}

// Gives 0 for an empty archive, for one that is not open and for a failed read alike.
int CZipExtractor::GetEntryCount()
{
    if (!m_archive)
        return 0;
    unz_global_info info {};
    if (unzGetGlobalInfo(Archive(m_archive), &info) != UNZ_OK)
        return 0;
    return static_cast<int>(info.number_entry);
}

bool CZipExtractor::GoToFirstEntry()
{
    return m_archive && unzGoToFirstFile(Archive(m_archive)) == UNZ_OK;
}

bool CZipExtractor::GoToNextEntry()
{
    return m_archive && unzGoToNextFile(Archive(m_archive)) == UNZ_OK;
}

// True means the entry's record was read, not that it can be installed: the caller must also look
// at nameError.
bool CZipExtractor::GetEntryInfo(ZipEntryInfo& info)
{
    info = ZipEntryInfo();
    if (!m_archive)
        return false;
    unz_file_info raw {};
    std::string name(kNameBuffer, '\0');
    std::string comment(kCommentBuffer, '\0');
    if (unzGetCurrentFileInfo(Archive(m_archive), &raw, name.data(), name.size(), nullptr, 0,
                              comment.data(), comment.size() - 1) != UNZ_OK)
        return false;
    // size_filename is the full stored length even when the buffer received less, which is how a
    // cut name is noticed. A long comment is simply cut to 255 bytes.
    bool nameFits = raw.size_filename < kNameBuffer;
    name.resize(nameFits ? raw.size_filename : kNameBuffer);
    comment.resize(std::min<size_t>(raw.size_file_comment, kCommentBuffer - 1));

    info.versionMadeBy = static_cast<uint32_t>(raw.version);
    info.versionNeeded = static_cast<uint32_t>(raw.version_needed);
    info.flags = static_cast<uint32_t>(raw.flag);
    info.compressionMethod = static_cast<uint32_t>(raw.compression_method);
    info.dosDateTime = static_cast<uint32_t>(raw.dosDate);
    info.crc = static_cast<uint32_t>(raw.crc);
    info.compressedSize = static_cast<uint32_t>(raw.compressed_size);
    info.uncompressedSize = static_cast<uint32_t>(raw.uncompressed_size);
    info.internalAttributes = static_cast<uint32_t>(raw.internal_fa);
    info.externalAttributes = static_cast<uint32_t>(raw.external_fa);
    info.comment = comment;

    // Bit 11 of the zip flags marks a UTF-8 name; without it the name is read as GBK.
    bool utf8 = (info.flags & 0x800) != 0;
    std::string shown = name;
    if (utf8)
        shown = text::FromUtf8Lenient(name);
    // Replacing byte by byte is possible because "/" never occurs inside a GBK character.
    for (char& c : shown)
        if (c == '/')
            c = '\\';
    info.name = shown;

    uint32_t type = (info.externalAttributes >> 16) & S_IFMT;
    // Any one of three signs makes a folder: the DOS directory bit, the Unix type or a trailing
    // slash.
    info.folder = (info.externalAttributes & 0x10) != 0 || type == S_IFDIR ||
                  (!name.empty() && name.back() == '/');
    // Type 0 means the archive stored no Unix type, which is accepted. Links and devices are
    // refused, and so is a regular file that also bears a folder sign, such as the name "a/".
    if (!nameFits)
        info.nameError = "文件名过长";
    else if (type != 0 && type != S_IFREG && type != S_IFDIR)
        info.nameError = "是链接或设备文件";
    else if (type == S_IFREG && info.folder)
        info.nameError = "文件与文件夹属性矛盾";
    else
        ResolveEntryName(name, utf8, info.nativeName, info.nameError);
    if (!info.nameError.empty())
        info.nativeName.clear();
    return true;
}

bool CZipExtractor::ExtractEntry(const std::string& folder, bool ignorePaths)
{
    m_strError.clear();
    if (!m_archive)
        return Fail("升级文件包没有打开");
    std::string nativeFolder = text::NativePath(folder);
    if (!EnsureNativeFolder(nativeFolder))
        return Fail("无法创建文件夹: " + folder);
    ZipEntryInfo info;
    if (!GetEntryInfo(info))
        return Fail("无法读取升级文件包的目录");
    if (!info.nameError.empty())
        return Fail("升级文件包中的文件 " + info.name + " 不能安装: " + info.nameError);

    if (info.folder) {
        // With paths ignored a folder entry has nothing to contribute, so it succeeds without
        // creating anything.
        if (ignorePaths)
            return true;
        if (!EnsureNativeFolder(JoinNative(nativeFolder, info.nativeName)))
            return Fail("无法创建文件夹: " + info.name);
        return true;
    }

    std::string relative = info.nativeName;
    if (ignorePaths)
        relative = relative.substr(relative.rfind('/') + 1);
    std::string target = JoinNative(nativeFolder, relative);
    size_t slash = target.rfind('/');
    if (slash != std::string::npos && slash > 0 && !EnsureNativeFolder(target.substr(0, slash)))
        return Fail("无法创建文件夹: " + info.name);
    struct stat st {};
    // lstat does not follow a link, so a link to a folder passes here and the rename replaces the
    // link itself.
    if (lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return Fail("同名的文件夹已经存在: " + info.name);

    // The temporary file lies in the target's folder, hence on the same file system, where rename
    // can replace the target in one step.
    std::string temp = target + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return Fail("无法创建文件: " + info.name);
    // Closes the descriptor itself, so it must not be used once close has been called below.
    auto abandon = [&](const std::string& why) {
        close(fd);
        unlink(temp.c_str());
        return Fail(why);
    };
    if (unzOpenCurrentFile(Archive(m_archive)) != UNZ_OK)
        return abandon("无法读取升级文件包中的文件: " + info.name);

    char buffer[kCopyBlock];
    uint64_t total = 0;
    int got = 0;
    bool written = true;
    while ((got = unzReadCurrentFile(Archive(m_archive), buffer, sizeof buffer)) > 0) {
        ssize_t done = 0;
        // write may take only part of the block, so the rest is offered again; an interrupted call
        // is repeated.
        while (done < got) {
            ssize_t n = write(fd, buffer + done, static_cast<size_t>(got - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                written = false;
                break;
            }
            done += n;
        }
        if (!written)
            break;
        total += static_cast<uint64_t>(got);
    }
    // minizip reports a wrong checksum only on closing, and only when the entry was read to its
    // end; the comparison with total catches one that came out short.
    int closeResult = unzCloseCurrentFile(Archive(m_archive));
    if (!written)
        return abandon("写入文件失败: " + info.name);
    if (got < 0)
        return abandon("升级文件包已损坏: " + info.name);
    if (closeResult == UNZ_CRCERROR || total != info.uncompressedSize)
        return abandon("升级文件包中的文件校验失败: " + info.name);
    if (closeResult != UNZ_OK)
        return abandon("升级文件包已损坏: " + info.name);

    struct timespec times[2] {};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(DosDateTimeToUnix(info.dosDateTime));
    // Set after the last write, which would otherwise renew the modification time. fchmod replaces
    // the private mode mkstemp gave, and fsync puts the data on disk before the rename makes it
    // visible.
    if (fchmod(fd, EntryFileMode(info)) != 0 || futimens(fd, times) != 0 ||
        fsync(fd) != 0)
        return abandon("写入文件失败: " + info.name);
    if (close(fd) != 0) {
        unlink(temp.c_str());
        return Fail("写入文件失败: " + info.name);
    }
    if (rename(temp.c_str(), target.c_str()) != 0) {
        unlink(temp.c_str());
        return Fail("无法替换文件: " + info.name);
    }
    return true;
}
