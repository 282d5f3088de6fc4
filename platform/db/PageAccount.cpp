#include "platform/db/PageAccount.h"

#include "platform/db/SqliteStatement.h"

#include <sqlite3.h>

#include <cstdint>
#include <cerrno>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {
namespace {

// The engine locks bytes from this offset on; the page holding them belongs to no tree.
constexpr long long kLockByteOffset = 0x40000000;

std::string Page(long long page) { return "第 " + std::to_string(page) + " 页"; }

// One bit a page of the file (1 .. count), each to be used once.
class PageMap
{
public:
    explicit PageMap(long long count)
        : m_nCount(count)
        , m_bits(static_cast<size_t>(count / 64 + 1), 0)
    {
        // Page 0 and the bits past the last page count as used, so the first clear bit is
        // the first unused page.
        m_bits[0] |= 1;
        for (long long p = count + 1; p < static_cast<long long>(m_bits.size()) * 64; ++p)
            m_bits[static_cast<size_t>(p / 64)] |= Bit(p);
    }
    // False with damage set when the page lies outside the file or was used before.
    bool Use(long long page, std::string& damage)
    {
        if (page < 1 || page > m_nCount) {
            damage = Page(page) + "不在文件中";
            return false;
        }
        std::uint64_t& word = m_bits[static_cast<size_t>(page / 64)];
        if (word & Bit(page)) {
            damage = Page(page) + "被使用了两次";
            return false;
        }
        word |= Bit(page);
        return true;
    }
    // The first page nothing used, 0 when every page is used.
    long long FirstUnused() const
    {
        for (size_t i = 0; i < m_bits.size(); ++i)
            if (m_bits[i] != ~std::uint64_t(0))
                return static_cast<long long>(i) * 64 + __builtin_ctzll(~m_bits[i]);
        return 0;
    }

private:
    static std::uint64_t Bit(long long page) { return std::uint64_t(1) << (page % 64); }

    long long m_nCount;
    std::vector<std::uint64_t> m_bits;
};

struct FileDescriptor
{
    explicit FileDescriptor(const std::string& path)
        : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
    }
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int fd;
};

std::uint32_t Read4(const unsigned char* at)
{
    return (std::uint32_t(at[0]) << 24) | (std::uint32_t(at[1]) << 16) | (std::uint32_t(at[2]) << 8) | at[3];
}

bool ReadAt(int fd, std::vector<unsigned char>& buffer, long long offset)
{
    size_t got = 0;
    while (got < buffer.size()) {
        const ssize_t n = ::pread(fd, buffer.data() + got, buffer.size() - got, static_cast<off_t>(offset) + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool PragmaNumber(sqlite3* db, const char* pragma, long long& value, std::string& damage)
{
    SqliteStatement st;
    if (!st.Prepare(db, std::string("PRAGMA ") + pragma, damage))
        return false;
    if (sqlite3_step(st.Get()) != SQLITE_ROW) {
        damage = EngineMessage(db);
        return false;
    }
    value = sqlite3_column_int64(st.Get(), 0);
    return true;
}

// What the header says of the file's pages; the engine's own reading where it gives one.
struct FileShape
{
    long long pages = 0, pageSize = 0, usable = 0, freePages = 0, firstTrunk = 0, autoVacuum = 0;
};

bool ReadShape(sqlite3* db, int fd, FileShape& shape, std::string& damage)
{
    if (!PragmaNumber(db, "page_count", shape.pages, damage) || !PragmaNumber(db, "page_size", shape.pageSize, damage)
        || !PragmaNumber(db, "freelist_count", shape.freePages, damage)
        || !PragmaNumber(db, "auto_vacuum", shape.autoVacuum, damage))
        return false;
    std::vector<unsigned char> header(100);
    if (!ReadAt(fd, header, 0)) {
        damage = "无法读取文件头";
        return false;
    }
    shape.usable = shape.pageSize - header[20]; // the bytes each page reserves at its end
    shape.firstTrunk = Read4(&header[32]);
    return true;
}

// The free list: trunk pages chained from the header, each naming its leaf pages; together
// as many as the header counts.
bool AccountForFreeList(int fd, const FileShape& shape, PageMap& map, const std::function<bool()>* keepGoing,
                        std::string& damage)
{
    std::vector<unsigned char> trunk(static_cast<size_t>(shape.pageSize));
    long long found = 0;
    for (long long page = shape.firstTrunk; page != 0; page = Read4(&trunk[0])) {
        if (!map.Use(page, damage))
            return false;
        if (!ReadAt(fd, trunk, (page - 1) * shape.pageSize)) {
            damage = "无法读取" + Page(page);
            return false;
        }
        const long long leaves = Read4(&trunk[4]);
        if (leaves > shape.usable / 4 - 2) {
            damage = "空闲页表" + Page(page) + "已损坏";
            return false;
        }
        for (long long i = 0; i < leaves; ++i)
            if (!map.Use(Read4(&trunk[static_cast<size_t>(8 + 4 * i)]), damage))
                return false;
        found += 1 + leaves;
        if (keepGoing && !(*keepGoing)()) {
            damage = "已取消";
            return false;
        }
    }
    if (found != shape.freePages) {
        damage = "空闲页有 " + std::to_string(found) + " 页, 文件头记为 " + std::to_string(shape.freePages) + " 页";
        return false;
    }
    return true;
}

// Every page of every tree the schema names, as the engine's page statistics walk them.
bool AccountForTrees(sqlite3* db, PageMap& map, std::string& damage)
{
    SqliteStatement st;
    if (!st.Prepare(db, "SELECT pageno, pagetype FROM dbstat", damage))
        return false;
    int rc;
    while ((rc = sqlite3_step(st.Get())) == SQLITE_ROW) {
        const long long page = sqlite3_column_int64(st.Get(), 0);
        const unsigned char* type = sqlite3_column_text(st.Get(), 1);
        // A page whose header fits no kind of tree page is listed, not refused, by the walk.
        if (!type || std::strcmp(reinterpret_cast<const char*>(type), "corrupted") == 0) {
            damage = Page(page) + "已损坏";
            return false;
        }
        if (!map.Use(page, damage))
            return false;
    }
    if (rc != SQLITE_DONE) {
        damage = EngineMessage(db);
        return false;
    }
    return true;
}

} // namespace

bool AccountForEveryPage(sqlite3* db, const std::string& nativePath, const std::function<bool()>* keepGoing,
                         std::string& damage)
{
    const FileDescriptor file(nativePath);
    FileShape shape;
    if (file.fd < 0 || !ReadShape(db, file.fd, shape, damage))
        return false;
    // A file cut short inside its last page reads as if the missing bytes were zeros, which
    // no check of the pages sees when they held only row content: every page the header
    // counts must be there in full. This also bounds the page map by the file's size.
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || shape.pages <= 0 || shape.pageSize <= 0
        || shape.pages * shape.pageSize > st.st_size) {
        damage = "文件不完整";
        return false;
    }
    PageMap map(shape.pages);
    const long long lockPage = kLockByteOffset / shape.pageSize + 1;
    if (lockPage <= shape.pages && !map.Use(lockPage, damage))
        return false;
    if (shape.autoVacuum != 0) {
        // Pointer-map pages: page 2, then every (usable / 5 + 1) pages, stepping past the
        // lock-byte page, as the engine places them.
        const long long stride = shape.usable / 5 + 1;
        for (long long page = 2; page <= shape.pages; page += stride) {
            const long long at = page == lockPage ? page + 1 : page;
            if (at <= shape.pages && !map.Use(at, damage))
                return false;
        }
    }
    if (!AccountForFreeList(file.fd, shape, map, keepGoing, damage) || !AccountForTrees(db, map, damage))
        return false;
    if (const long long unused = map.FirstUnused()) {
        damage = Page(unused) + "未被使用";
        return false;
    }
    return true;
}

} // namespace db
