/*
 * Free functions without shared state; paths pass through the platform's text conversions on their
 * way to and from the system.
 */
#include "shared/settings/TextHelpers.h"

#include "platform/sys/AppPath.h"
#include "platform/text/Gbk.h"

#include <cstring>
#include <fstream>
#include <iterator>

int GetAppDir(std::string& dir)
{
    dir = text::FromNativePath(sys::ProgramDir());
    return 1;
}

std::string GetAppDir()
{
    std::string dir;
    GetAppDir(dir);
    return dir;
}

int SplitString(const std::string& text, char separator, std::vector<std::string>& parts)
{
    parts.clear();
    size_t pos = 0;
    for (;;) {
        size_t next = text.find(separator, pos);
        if (next == std::string::npos)
            break;
        parts.push_back(text.substr(pos, next - pos));
        pos = next + 1;
    }
    // Empty parts in the middle stay: "a,,b," gives "a", "" and "b", and an empty text gives no
    // part.
    if (pos < text.size())
        parts.push_back(text.substr(pos));
    return static_cast<int>(parts.size());
}

// Not a full inverse of SplitString: "a" and "" join to "a,", which splits into "a" alone.
int JoinStrings(const std::vector<std::string>& parts, char separator, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += parts[i];
    }
    return 1;
}

int ReadTextFile(const std::string& path, std::string& out)
{
    // Opened in binary mode so that line ends and other bytes arrive as they are stored.
    std::ifstream in(text::NativePath(path), std::ios::binary);
    if (!in)
        return -1;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t zero = bytes.find('\0');
    if (zero != std::string::npos)
        bytes.resize(zero);
    out = std::move(bytes);
    return 1;
}

int ToLowerAscii(std::string& text)
{
    size_t len = std::strlen(text.c_str());
    for (size_t i = 0; i < len; ++i)
        if (text[i] >= 'A' && text[i] <= 'Z')
            text[i] = static_cast<char>(text[i] + 32);
    return static_cast<int>(len);
}
