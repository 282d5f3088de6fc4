// The CSV column mapping on any file: the dialog reads the heading line, presets each
// column's target and hands back on OK one choice per column of the heading line as
// the reader reads it: the preset target's caption, or empty. Where two columns are
// preset to one field (a heading repeated), OK refuses with a message and hands back none.
#include "shared/db/CsvReader.h"
#include "shared/db/FieldDefList.h"
#include "shared/lists/ImportCSVDlg.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/FuzzWidgets.h"

#include "platform/win/Hooks.h"

#include <fstream>
#include <set>
#include <string_view>

namespace {

CFieldDefList g_targets;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::StartWidgets(argc, argv);
    g_targets.Add("CustomerName", "客户名称", 200);
    g_targets.Add("Phone", "电话", 200);
    g_targets.Add("Amount", "金额", 5);
    g_targets.Add("Category", "类别", 200);
    g_targets.GetAt(3)->m_strDefault = "直接客户";
    // A file first: what the dialog sets up on first use (the default font) is then in
    // place before the first input, which would otherwise run more code than later ones.
    const std::string_view csv = "客户名称,电话,x\r\n甲,1,2\r\n";
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(csv.data()), csv.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A heading line of thousands of columns makes a grid of thousands of rows: slow to
    // build, and no different to the reader.
    if (size > 4096)
        return 0;
    const std::string path = fuzz::ScratchDir() + "map.csv";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);

    CImportCSVDlg dlg;
    dlg.SetTargetFields(&g_targets);
    dlg.m_strSourceFile = path;
    dlg.InitModalIndirect(nullptr);
    int refusals = 0;
    win::GetHooks().messageBox = [&](const win::MessageBoxRequest&) { return ++refusals, IDOK; };
    fuzz::RunModal(dlg, [](CDialog& d) { static_cast<CImportCSVDlg&>(d).OnOK(); });
    win::GetHooks().messageBox = nullptr;
    std::vector<std::string> chosen;
    dlg.GetChosenFields(chosen);

    CCsvReader reader;
    std::vector<std::string> headings;
    if (reader.Open(path))
        reader.ReadRecord(headings);
    std::set<std::string> presets;
    bool repeated = false;
    for (const std::string& heading : headings)
        if (const char* preset = g_targets.CaptionOf(heading))
            repeated = !presets.insert(preset).second || repeated;
    fuzz::Require(repeated == (refusals > 0), "OK refuses exactly when two columns are preset to one field");
    if (repeated) {
        fuzz::Require(chosen.empty(), "a refused mapping hands back nothing");
        return 0;
    }
    fuzz::Require(chosen.size() == headings.size(), "one choice per column of the heading line");
    for (size_t i = 0; i < chosen.size(); ++i) {
        const char* preset = g_targets.CaptionOf(headings[i]);
        fuzz::Require(chosen[i] == (preset ? preset : ""), "each column keeps its preset target");
    }
    return 0;
}
