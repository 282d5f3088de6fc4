// The HTML-described form on any text: the dialog builds its controls, takes a preset by
// name and hands the values back on OK. Every control's section is named by its own id,
// from 8001 on without a gap, and no picture name the form accepts leaves "res\".
#include "platform/text/Gbk.h"
#include "shared/settings/TagScanner.h"
#include "shared/ui/HtmlFormDlg.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/FuzzWidgets.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <vector>

namespace {

void RequireInsideRes(const std::string& src)
{
    if (!CHtmlFormDlg::IsFolderName(src))
        return;
    const std::filesystem::path path = std::filesystem::path(text::NativePath("res\\" + src)).lexically_normal();
    fuzz::Require(!path.empty() && *path.begin() == "res"
                      && std::find(path.begin(), path.end(), "..") == path.end(),
                  "a picture name the form accepts stays inside res\\");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::StartWidgets(argc, argv);
    // One form of every kind of control first: what the dialogs set up on first use (the
    // default font) is then in place before the first input, which would otherwise run
    // more code than the same input later.
    const std::string_view form = "<html><body><span name=a>x</span><textarea name=t>m</textarea>"
                                  "<select name=s><option>a</select><input type=checkbox title=c>"
                                  "<input type=text name=e><input type=submit value=OK></body></html>";
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(form.data()), form.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CHtmlFormDlg dlg;
    dlg.m_strHtml.assign(fuzz::Bytes(data, size));
    dlg.m_Doc.SetString(".", "user", "预设");
    fuzz::RunModal(dlg, [](CDialog& d) { static_cast<CHtmlFormDlg&>(d).OnOK(); });

    std::vector<std::string> sections;
    dlg.m_Doc.GetSectionNames(sections);
    std::erase(sections, ".");
    for (const std::string& section : sections) {
        const int id = dlg.m_Doc.GetInt(section, "ControlId");
        fuzz::Require(section == std::to_string(id), "a control's section is named by its id");
        fuzz::Require(id >= int(CHtmlFormDlg::kFirstId) && id < int(CHtmlFormDlg::kFirstId + sections.size()),
                      "control ids run from 8001 without a gap");
    }

    CTagScanner scanner;
    scanner.m_strText = dlg.m_strHtml;
    scanner.Reset();
    for (const char* tag = scanner.Next(); tag; tag = scanner.Next())
        if (const char* src = scanner.GetAttribute(tag, "src"))
            RequireInsideRes(src);
    return 0;
}
