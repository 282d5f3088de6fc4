/*
 * Keeps field definitions in the order they were added and finds them by a linear scan that
 * ignores case. Captions and names can be looked up from either text, while type, default and
 * blank value are found by name alone. A lookup without a match ends in null, 200 or a
 * column-default blank rather than an error.
 */
#include "shared/db/FieldDefList.h"

#include "platform/text/Gbk.h"

int CFieldDefList::Add(std::string_view name, std::string_view caption, int type)
{
    auto def = std::make_unique<CFieldDef>();
    def->m_strName.assign(name);
    def->m_strCaption.assign(caption);
    def->m_nType = type;
    // The vector holds pointers, so a definition got from GetAt stays where it is when later calls
    // grow the list.
    m_arrDefs.push_back(std::move(def));
    return static_cast<int>(m_arrDefs.size()) - 1;
}

CFieldDef* CFieldDefList::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_arrDefs[static_cast<size_t>(index)].get();
}

const CFieldDef* CFieldDefList::FindByNameOrCaption(std::string_view key) const
{
    // Both texts of one definition are tried before the next, so an earlier caption match wins
    // over a later name match.
    for (const auto& def : m_arrDefs)
        if (text::EqualsNoCase(def->m_strName, key) || text::EqualsNoCase(def->m_strCaption, key))
            return def.get();
    return nullptr;
}

const CFieldDef* CFieldDefList::FindByName(std::string_view name) const
{
    for (const auto& def : m_arrDefs)
        if (text::EqualsNoCase(def->m_strName, name))
            return def.get();
    return nullptr;
}

const char* CFieldDefList::CaptionOf(std::string_view nameOrCaption) const
{
    const CFieldDef* def = FindByNameOrCaption(nameOrCaption);
    return def ? def->m_strCaption.c_str() : nullptr;
}

const char* CFieldDefList::NameOf(std::string_view nameOrCaption) const
{
    const CFieldDef* def = FindByNameOrCaption(nameOrCaption);
    return def ? def->m_strName.c_str() : nullptr;
}

int CFieldDefList::TypeOf(std::string_view name) const
{
    const CFieldDef* def = FindByName(name);
    return def ? def->m_nType : 200;
}

const char* CFieldDefList::DefaultOf(std::string_view name) const
{
    const CFieldDef* def = FindByName(name);
    return def ? def->m_strDefault.c_str() : nullptr;
}

const CBlankValue& CFieldDefList::BlankOf(std::string_view name) const
{
    // Static because a reference to it is returned and must outlive the call.
    static const CBlankValue columnDefault;
    const CFieldDef* def = FindByName(name);
    return def ? def->m_blank : columnDefault;
}
