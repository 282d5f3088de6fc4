#pragma once
// An INI text in memory: ordered sections of ordered key=value records, loaded from and
// saved to the system's settings files, and the key/value document that dialogs take and
// return (section "."). Nothing is merged or sorted, so duplicates survive a round trip.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct CIniRecord
{
    std::string name;
    std::string value; // unescaped; empty for a section
    int isSection = 0;
    std::vector<CIniRecord*> children;
    CIniRecord* parent = nullptr;
};

class CIniDocument
{
public:
    CIniDocument();
    virtual ~CIniDocument();
    CIniDocument(const CIniDocument&) = delete;
    CIniDocument& operator=(const CIniDocument&) = delete;

    // 1 loaded; 0 when the file is missing (document unchanged) or unreadable (emptied).
    int Load(const std::string& path);
    // 1 written. The old file is replaced whole or not at all; a new file that may hold a
    // secret is created private to its owner.
    int Save(const std::string& path, bool mayHoldSecret = false);
    void Clear();

    // The value, valid until the document changes; null when the key is missing.
    const char* GetString(std::string_view section, std::string_view key);
    int GetInt(std::string_view section, std::string_view key);
    int SetString(std::string_view section, std::string_view key, std::string_view value);
    int SetInt(std::string_view section, std::string_view key, int value);
    void SetDouble(std::string_view section, std::string_view key, double value);

    // A value read with the profile functions' rules, for files the system reads that way
    // ("httpclient.ini", the time-outs of "email.ini"): blanks around section names, keys
    // and values do not count, and a value in matching quotes loses them. False when the
    // key is missing.
    bool GetProfileValue(std::string_view section, std::string_view key, std::string& value) const;

    int GetSectionNames(std::vector<std::string>& names) const;
    int GetKeyNames(std::string_view section, std::vector<std::string>* names);
    CIniRecord* FindChild(const CIniRecord* parent, std::string_view name) const;

    const std::string& GetPath() const { return m_strPath; }

private:
    CIniRecord* NewRecord(CIniRecord* parent, std::string_view name, int isSection);
    CIniRecord* SectionFor(std::string_view section) const;

    std::vector<std::unique_ptr<CIniRecord>> m_records;
    CIniRecord m_root;
    std::string m_strPath;
    CIniRecord* m_pLastSection = nullptr;
};
