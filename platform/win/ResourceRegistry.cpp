/*
 * Keeps maker functions per module name and runs one when its resource is asked for. Registration
 * fills the shared map; a lookup goes through Find, which tries the module set by
 * SetResourceHandle and then the main program's entry under the empty name.
 */
#include "platform/win/ResourceRegistry.h"

#include "platform/win/ImageFile.h"
#include "platform/win/Menu.h"

#include <map>
#include <string>
#include <utility>

namespace {

struct Module
{
    std::map<UINT, std::function<QImage()>> bitmaps;
    std::map<UINT, std::function<void(CMenu&)>> menus;
};

std::map<std::string, Module>& Modules()
{
    static std::map<std::string, Module> modules;
    return modules;
}

// Makes modules compare by text, not by pointer.
std::string Key(HINSTANCE module) { return module ? std::string(module) : std::string(); }

// The pointer is kept, not the text, so the string must stay alive while its module is current.
HINSTANCE g_current = nullptr;

// An id missing from the current module falls through to the main program; with no current module
// both keys are empty and the second try repeats the first.
template <typename Pick>
auto Find(Pick pick) -> decltype(pick(std::declval<Module&>()))
{
    auto& modules = Modules();
    for (const std::string& key : { Key(g_current), std::string() }) {
        auto it = modules.find(key);
        if (it != modules.end())
            if (auto found = pick(it->second))
                return found;
    }
    return {};
}

} // namespace

void win::CResourceRegistry::RegisterBitmap(HINSTANCE module, UINT id, const QString& path)
{
    // Captures the path; the file is read at each load, not here.
    RegisterBitmap(module, id, [path] { return LoadImageFromFile(path); });
}

void win::CResourceRegistry::RegisterBitmap(HINSTANCE module, UINT id, std::function<QImage()> make)
{
    Modules()[Key(module)].bitmaps[id] = std::move(make);
}

void win::CResourceRegistry::RegisterMenu(HINSTANCE module, UINT id, std::function<void(CMenu&)> build)
{
    Modules()[Key(module)].menus[id] = std::move(build);
}

void win::CResourceRegistry::Unregister(HINSTANCE module) { Modules().erase(Key(module)); }

QImage win::CResourceRegistry::LoadBitmapImage(UINT id)
{
    auto make = Find([id](Module& m) -> std::function<QImage()> {
        auto it = m.bitmaps.find(id);
        return it == m.bitmaps.end() ? nullptr : it->second;
    });
    return make ? make() : QImage();
}

bool win::CResourceRegistry::BuildMenu(UINT id, CMenu& menu)
{
    auto build = Find([id](Module& m) -> std::function<void(CMenu&)> {
        auto it = m.menus.find(id);
        return it == m.menus.end() ? nullptr : it->second;
    });
    if (!build)
        return false;
    build(menu);
    return true;
}

HINSTANCE win::CResourceRegistry::GetResourceHandle() { return g_current; }
void win::CResourceRegistry::SetResourceHandle(HINSTANCE module) { g_current = module; }
