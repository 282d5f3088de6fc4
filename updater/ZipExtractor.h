#pragma once
// Reads an update package (a zip archive) entry by entry and writes entries under a folder.
// Every entry name is checked before anything is written: it must stay inside the
// destination folder, and links and devices are refused, because the package's content
// comes from the network. Owned by the wizard for the length of one installation.

#include <cstdint>
#include <string>

struct ZipEntryInfo
{
    std::string name;    // stored name, GBK, every "/" turned into "\"
    std::string comment; // at most 255 bytes
    uint32_t versionMadeBy = 0;
    uint32_t versionNeeded = 0;
    uint32_t flags = 0;
    uint32_t compressionMethod = 0;
    uint32_t dosDateTime = 0; // date in the high 16 bits, time in the low 16 bits
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint32_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    bool folder = false;

    // The stored name as a native (UTF-8) relative path with "/" separators, checked;
    // empty when the name is refused (nameError says why).
    std::string nativeName;
    std::string nameError;
};

class CZipExtractor
{
public:
    CZipExtractor() = default;
    virtual ~CZipExtractor();
    CZipExtractor(const CZipExtractor&) = delete;
    CZipExtractor& operator=(const CZipExtractor&) = delete;

    // The path is in the system's form (GBK, "\" or "/").
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_archive != nullptr; }

    int GetEntryCount();
    bool GoToFirstEntry();
    bool GoToNextEntry();
    bool GetEntryInfo(ZipEntryInfo& info);

    // Writes the current entry under the folder (system form). The file is written beside
    // its target and renamed over it only when its size and CRC are right, so a failure
    // never leaves a truncated target. The entry's time and permission bits are applied.
    bool ExtractEntry(const std::string& folder, bool ignorePaths);

    // Why the last operation failed (GBK, for the user); empty after a success.
    const std::string& GetLastError() const { return m_strError; }

private:
    bool Fail(const std::string& text);

    void* m_archive = nullptr; // unzFile
    std::string m_strError;
};

// Whether the entry stores Unix permission bits; an archive made where files have none
// gives only DOS attributes (read-only or not).
bool HasUnixPermissions(const ZipEntryInfo& info);

// Makes sure a folder exists, creating missing parents. System-form path ("\" or "/").
bool EnsureFolder(const std::string& path);
// EnsureFolder of the part before the last separator; false without a separator.
bool EnsureParentFolder(const std::string& filePath);
// Sets the file's last-write time to the DOS date and time read as local time; the
// last-access time is kept. Native path.
bool ApplyEntryFileTime(const std::string& nativePath, uint32_t dosDateTime);
// The Unix time of a DOS date (high 16 bits) and time (low 16 bits) read as local time.
int64_t DosDateTimeToUnix(uint32_t dosDateTime);

// Checks a stored entry name and turns it into a relative native path ("a/b.txt"). Names
// flagged UTF-8 are taken as UTF-8, others as GBK; "\" counts as a separator. Refused:
// undecodable names, absolute names, drive letters, "..", and names with nothing left.
bool ResolveEntryName(const std::string& storedName, bool utf8, std::string& nativeName,
                      std::string& error);
