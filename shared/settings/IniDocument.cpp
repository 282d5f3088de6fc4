/*
 * Reads an INI file into sections and keys in memory, answers and changes values there, and writes
 * them back on Save. m_records owns the records, while m_root and the sections point to them in
 * file order. GetString, the setters and GetKeyNames find a section through SectionFor, which
 * tries the last one used first. GetProfileValue searches by looser rules of its own, ignoring
 * blanks around names and quotes around values.
 */
#include "shared/settings/IniDocument.h"

#include "platform/sys/FileIo.h"
#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

std::string Escape(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        // The backslash is doubled so that Unescape can tell a stored backslash followed by 'n'
        // from a line feed. Line ends are escaped because a value must fit on one line of the
        // file.
        if (c == '\\')
            out += "\\\\";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::string Unescape(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            char n = value[i + 1];
            // Only these three pairs are escapes. Another backslash, or one at the very end, stays
            // as it is, so "C:\temp" is read unchanged.
            if (n == '\\' || n == 'r' || n == 'n') {
                out += n == '\\' ? '\\' : (n == 'r' ? '\r' : '\n');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

CIniDocument::CIniDocument()
{
    m_root.isSection = 1;
}

CIniDocument::~CIniDocument() = default;

void CIniDocument::Clear()
{
    m_root.children.clear();
    m_records.clear();
    // Points into the records just freed, so it has to be reset with them.
    m_pLastSection = nullptr;
}

CIniRecord* CIniDocument::NewRecord(CIniRecord* parent, std::string_view name, int isSection)
{
    auto rec = std::make_unique<CIniRecord>();
    rec->name.assign(name);
    rec->isSection = isSection;
    // A section's parent is null, not the root; FindChild likewise takes null to mean the root.
    rec->parent = parent == &m_root ? nullptr : parent;
    parent->children.push_back(rec.get());
    // Records are allocated singly, so the pointers in children stay valid when this vector grows.
    m_records.push_back(std::move(rec));
    return m_records.back().get();
}

int CIniDocument::Load(const std::string& path)
{
    std::string native = text::NativePath(path);
    struct stat st {};
    // A path that cannot be looked up leaves the present contents untouched. If it exists but is a
    // directory or cannot be opened, the result is also 0, but the document is already empty and
    // m_strPath is set.
    if (stat(native.c_str(), &st) != 0)
        return 0;
    Clear();
    m_strPath = path;
    std::ifstream in(native, std::ios::binary);
    if (!in || S_ISDIR(st.st_mode))
        return 0;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    CIniRecord* section = nullptr;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t eol = bytes.find('\n', pos);
        if (eol == std::string::npos)
            eol = bytes.size();
        std::string line;
        // Drops each CR in the line, not just one before the LF.
        for (size_t i = pos; i < eol; ++i)
            if (bytes[i] != '\r')
                line += bytes[i];
        // For a last line without LF this passes the end of the data and stops the loop.
        pos = eol + 1;

        // Only blanks are skipped; a leading tab becomes part of the name.
        size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos)
            continue;
        std::string_view rest = std::string_view(line).substr(start);
        if (rest[0] == '[') {
            size_t close = rest.find(']');
            // A header without ']' is ignored, and the keys after it go to the section before.
            if (close == std::string_view::npos)
                continue;
            std::string_view name = rest.substr(0, close);
            // "[[a]" names the section "a"; text after the ']' is dropped.
            while (!name.empty() && name[0] == '[')
                name.remove_prefix(1);
            // A repeated header makes a second record of the same name. FindChild sees only the
            // first of them, GetProfileValue searches them all.
            section = NewRecord(&m_root, name, 1);
            continue;
        }
        // Keys ahead of the first section have no owner and are dropped.
        if (!section)
            continue;
        size_t eq = rest.find('=');
        // Blanks around '=' are kept: "a = b" gives the key "a " and the value " b", which
        // GetString does not find under "a" but GetProfileValue does. A line without '=' is stored
        // as a key with an empty value.
        std::string_view key = eq == std::string_view::npos ? rest : rest.substr(0, eq);
        CIniRecord* rec = NewRecord(section, key, 0);
        if (eq != std::string_view::npos)
            rec->value = Unescape(rest.substr(eq + 1));
    }
    return 1;
}

int CIniDocument::Save(const std::string& path, bool mayHoldSecret)
{
    std::string out;
    for (const CIniRecord* section : m_root.children) {
        // Load skips the blank line this puts before each section.
        out += "\r\n[";
        out += section->name;
        out += "]\r\n";
        for (const CIniRecord* key : section->children) {
            out += key->name;
            out += '=';
            out += Escape(key->value);
            out += "\r\n";
        }
    }
    bool ok = sys::WriteFileAtomically(text::NativePath(path), out,
                                       mayHoldSecret ? sys::NewFileMode::Secret : sys::NewFileMode::Normal);
    return ok ? 1 : 0;
}

CIniRecord* CIniDocument::FindChild(const CIniRecord* parent, std::string_view name) const
{
    const CIniRecord* owner = parent ? parent : &m_root;
    for (CIniRecord* child : owner->children)
        if (text::EqualsNoCase(child->name, name))
            return child;
    return nullptr;
}

CIniRecord* CIniDocument::SectionFor(std::string_view section) const
{
    // The shortcut compares case exactly; other spellings go to the search, which ignores case.
    // Both lead to the same record, because the remembered section was itself the first match for
    // its name or was newly added when none existed.
    if (m_pLastSection && m_pLastSection->name == section)
        return m_pLastSection;
    return FindChild(nullptr, section);
}

const char* CIniDocument::GetString(std::string_view section, std::string_view key)
{
    CIniRecord* sec = SectionFor(section);
    if (!sec)
        return nullptr;
    CIniRecord* rec = FindChild(sec, key);
    if (!rec)
        return nullptr;
    m_pLastSection = sec;
    // Points into the record: the pointer holds until the value is changed or the document is
    // cleared or loaded again.
    return rec->value.c_str();
}

int CIniDocument::GetInt(std::string_view section, std::string_view key)
{
    const char* value = GetString(section, key);
    // A missing key gives 0, the same as a stored 0; callers who must tell them apart use
    // GetString.
    return value ? text::AtoiPrefix(value) : 0;
}

int CIniDocument::SetString(std::string_view section, std::string_view key, std::string_view value)
{
    CIniRecord* sec = SectionFor(section);
    // A missing section or key is added at the end of its list, so Save writes it last.
    if (!sec)
        sec = NewRecord(&m_root, section, 1);
    CIniRecord* rec = FindChild(sec, key);
    if (!rec)
        rec = NewRecord(sec, key, 0);
    rec->value.assign(value);
    m_pLastSection = sec;
    return 1;
}

int CIniDocument::SetInt(std::string_view section, std::string_view key, int value)
{
    return SetString(section, key, std::to_string(value));
}

void CIniDocument::SetDouble(std::string_view section, std::string_view key, double value)
{
    SetString(section, key, text::FormatFixed(value, 5));
}

bool CIniDocument::GetProfileValue(std::string_view section, std::string_view key, std::string& value) const
{
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    for (const CIniRecord* sec : m_root.children) {
        // The search does not stop at the first section of that name: a key missing there may
        // still be found in a later one.
        if (!text::EqualsNoCase(TrimBlanks(sec->name), section))
            continue;
        for (const CIniRecord* rec : sec->children) {
            if (!text::EqualsNoCase(TrimBlanks(rec->name), key))
                continue;
            std::string_view v = TrimBlanks(rec->value);
            // Strips one pair of equal quotes after trimming, so blanks inside them survive. The
            // size test keeps a value that is a single quote character.
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            value.assign(v);
            return true;
        }
    }
    // On this path value is left as the caller passed it.
    return false;
}

int CIniDocument::GetSectionNames(std::vector<std::string>& names) const
{
    names.clear();
    // A header "[]" is left out of the list, and a repeated name appears once for each record.
    for (const CIniRecord* section : m_root.children)
        if (!section->name.empty())
            names.push_back(section->name);
    return static_cast<int>(names.size());
}

int CIniDocument::GetKeyNames(std::string_view section, std::vector<std::string>* names)
{
    if (!names)
        return 0;
    // Emptied before the lookup, so an unknown section does not leave old names behind.
    names->clear();
    CIniRecord* sec = SectionFor(section);
    if (!sec)
        return 0;
    for (const CIniRecord* key : sec->children)
        names->push_back(key->name);
    return static_cast<int>(names->size());
}
