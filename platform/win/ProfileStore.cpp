/*
 * Reads and writes an INI file as a list of sections, each with its key and value pairs in file
 * order. Nothing is cached: a read parses the whole file through Load, and a write loads it,
 * changes one entry and hands everything to Save. The integer calls go through the string calls,
 * and the program name set beforehand decides which file both use.
 */
#include "platform/win/ProfileStore.h"

#include "platform/sys/FileIo.h"
#include "platform/sys/UserFolders.h"
#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"

#include <QDir>

#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace {

std::string g_program = "profile";

struct Section
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;
};

// Empty without a home for the user: the profile then reads as empty and is not written.
std::string Folder()
{
    const std::string folder = sys::UserConfigFolder();
    return folder.empty() ? std::string() : folder + "/";
}

// Sections and keys compare without regard to ASCII case, as the registry's do.
bool Same(std::string_view a, std::string_view b) { return text::EqualsNoCase(a, b); }

// A missing or unreadable file gives an empty list. Lines without '=' and lines before the first
// section header are dropped, so the next Save leaves them out of the file.
std::vector<Section> Load()
{
    std::vector<Section> out;
    std::ifstream in(win::CProfileStore::FilePath(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // Binary mode can leave the '\r' of CRLF files in place; it would end up in the value and
        // hide the ']' of a header.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string gbk = text::FromUtf8Lenient(line);
        if (gbk.size() >= 2 && gbk.front() == '[' && gbk.back() == ']') {
            out.push_back({ gbk.substr(1, gbk.size() - 2), {} });
            continue;
        }
        size_t eq = gbk.find('=');
        if (eq == std::string::npos || out.empty())
            continue;
        // Only the first '=' splits: "a=b=c" gives key "a" and value "b=c".
        out.back().values.emplace_back(gbk.substr(0, eq), gbk.substr(eq + 1));
    }
    return out;
}

bool Save(const std::vector<Section>& sections)
{
    std::string text;
    for (const Section& s : sections) {
        text += "[" + text::ToUtf8Lenient(s.name) + "]\n";
        for (const auto& [k, v] : s.values)
            text += text::ToUtf8Lenient(k) + "=" + text::ToUtf8Lenient(v) + "\n";
    }
    const std::string path = win::CProfileStore::FilePath();
    if (path.empty())
        return false;
    QDir().mkpath(QString::fromStdString(Folder()));
    return sys::WriteFileAtomically(path, text);
}

std::string Clean(std::string_view s)
{
    // A line break or '=' in a key, or a line break in a value, would change the file's shape.
    std::string out;
    for (char c : s)
        out += (c == '\r' || c == '\n') ? ' ' : c;
    return out;
}

} // namespace

void win::CProfileStore::SetProgramName(std::string_view name)
{
    std::string clean;
    for (char c : name)
        if (c != '/' && c != '\\' && c != 0)
            clean += c;
    // Names that come out empty or as a directory reference fall back, since the name becomes part
    // of a file name.
    g_program = clean.empty() || clean == "." || clean == ".." ? "profile" : clean;
}

std::string win::CProfileStore::FilePath()
{
    const std::string folder = Folder();
    return folder.empty() ? std::string() : folder + text::ToUtf8Lenient(g_program) + ".ini";
}

std::string win::CProfileStore::GetProfileString(std::string_view section, std::string_view entry,
                                                 std::string_view defaultValue)
{
    for (const Section& s : Load())
        if (Same(s.name, section))
            for (const auto& [k, v] : s.values)
                if (Same(k, entry))
                    return v;
    return std::string(defaultValue);
}

int win::CProfileStore::GetProfileInt(std::string_view section, std::string_view entry, int nDefault)
{
    // The default is a marker that tells a missing entry from a stored one; both the marker and
    // text that does not parse give nDefault.
    std::string v = GetProfileString(section, entry, "\x01");
    long long value = 0;
    if (v == "\x01" || !text::ParseLong(v, value))
        return nDefault;
    return int(value);
}

bool win::CProfileStore::WriteProfileString(std::string_view section, std::string_view entry, std::string_view value)
{
    std::string key = Clean(entry);
    std::string sec = Clean(section);
    // A '=' in the key is refused rather than replaced, because Load would split the line there.
    if (key.empty() || key.find('=') != std::string::npos || sec.empty())
        return false;
    std::vector<Section> sections = Load();
    Section* target = nullptr;
    for (Section& s : sections)
        if (Same(s.name, sec))
            target = &s;
    if (!target) {
        sections.push_back({ sec, {} });
        // Taken after push_back, which may move the sections in memory.
        target = &sections.back();
    }
    bool found = false;
    // No break here: repeated keys all get the new value.
    for (auto& [k, v] : target->values)
        if (Same(k, key)) {
            v = Clean(value);
            found = true;
        }
    if (!found)
        target->values.emplace_back(key, Clean(value));
    return Save(sections);
}

bool win::CProfileStore::WriteProfileInt(std::string_view section, std::string_view entry, int nValue)
{
    return WriteProfileString(section, entry, std::to_string(nValue));
}
