/*
 * Carries a grid's column widths to and from one section of a shared settings file. Widths are
 * matched to columns by position alone, so a list that reorders its columns under the same key
 * gets the old widths in the new places. Loading limits what it reads, while saving writes the
 * widths as they are.
 */
#include "shared/lists/ColumnWidths.h"

#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"
#include "platform/win/GridCtrl.h"
#include "shared/settings/IniDocument.h"
#include "shared/settings/TextHelpers.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kNarrowest = 80; // what a stored width below 1 (a hidden column) comes back as
constexpr int kWidest = 400;

std::string WidthsFile() { return GetAppDir() + "res\\gridpos.ini"; }

} // namespace

void LoadColumnWidths(CGridCtrl* pGrid, std::string_view key)
{
    if (!pGrid)
        return;
    CIniDocument doc;
    if (!doc.Load(WidthsFile()))
        return;
    const char* value = doc.GetString(key, "ColumnWidth");
    if (!value)
        return;
    std::vector<std::string> items;
    SplitString(value, ',', items);
    // The shorter of the two counts ends the loop. A stored "0,500,120" is applied as 80, 400 and
    // 120.
    for (int i = 0; i < int(items.size()) && i < pGrid->GetColumnCount(); ++i) {
        int w = text::AtoiPrefix(items[size_t(i)]);
        if (w < 1)
            w = kNarrowest;
        if (w > kWidest)
            w = kWidest;
        pGrid->SetColumnWidth(i, w);
    }
}

void SaveColumnWidths(CGridCtrl* pGrid, std::string_view key)
{
    if (!pGrid)
        return;
    std::error_code ec;
    // The error code keeps a failure from throwing; a folder that already exists is no error.
    std::filesystem::create_directories(text::NativePath(GetAppDir() + "res"), ec);
    CIniDocument doc;
    // The result is ignored because the first save has no file to load.
    doc.Load(WidthsFile());
    std::vector<std::string> widths;
    for (int i = 0; i < pGrid->GetColumnCount(); ++i)
        widths.push_back(std::to_string(pGrid->GetColumnWidth(i)));
    std::string value;
    JoinStrings(widths, ',', value);
    doc.SetString(key, "ColumnWidth", value);
    doc.Save(WidthsFile());
}
