// One desk of the two-desk test, a program of its own: opens the database named on the
// command line and, as a user at that desk would, adds customers through the customer
// dialog or imports a CSV file through the customer search view's import (the mapping
// dialog's presets taken as they come). Prints every message the program showed, one per
// line (UTF-8), and exits 1 when any customer could not be added.
// Usage: desk_driver <connection string> add <name prefix> <count>
//        desk_driver <connection string> import <csv file>
#include "platform/sys/AppPath.h"
#include "platform/text/Gbk.h"
#include "platform/win/Hooks.h"
#include "platform/win/Styles.h"
#include "records/CustomerEditDlg.h"
#include "records/CustomerSearchView.h"
#include "shared/db/DbConnection.h"
#include "shared/lists/ImportCSVDlg.h"
#include "tests/support/TestSupport.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {
constexpr int kStillOpen = 4242; // the dialog did not end: its save was refused
constexpr UINT kNameBox = 1012;
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string mode = argc > 2 ? argv[2] : "";
    if (argc < 4 || (mode == "add" && argc < 5) || (mode != "add" && mode != "import")) {
        std::fprintf(stderr, "usage: desk_driver <connection string> add <prefix> <count> | import <csv file>\n");
        return 2;
    }
    testsupport::TempDir programDir;
    std::filesystem::create_directories(programDir.File("data"));
    sys::SetProgramDirForTesting(programDir.Path());
    CDbConnection db;
    if (db.Open(argv[1]) != 1) {
        std::printf("%s\n", text::ToUtf8Lenient(db.m_strError).c_str());
        return 1;
    }
    win::ScopedHooks hooks;
    std::vector<std::string> messages;
    hooks->messageBox = [&](const win::MessageBoxRequest& r) {
        messages.push_back(r.text);
        return IDOK;
    };
    int failures = 0;
    if (mode == "add") {
        const std::string prefix = argv[3]; // the program's own text (GBK), as the caller wrote it
        const int count = std::atoi(argv[4]);
        for (int i = 1; i <= count; ++i) {
            const std::string name = prefix + std::to_string(i);
            hooks->modalDialog = [&](CDialog& d) {
                d.GetDlgItem(kNameBox)->SetWindowText(name);
                d.OnOK();
                return kStillOpen;
            };
            CCustomerEditDlg dlg;
            dlg.m_pConnection = &db;
            if (dlg.DoModal() != IDOK)
                ++failures;
        }
    } else {
        CWnd frame;
        frame.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 960, 600), nullptr, 0);
        CCustomerSearchView view;
        view.m_pConnection = &db;
        view.m_strFilter = " IsProvider < 1 ";
        view.m_strUserName = "roded";
        view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 960, 600), &frame, 100);
        const std::string csv = text::FromNativePath(argv[3]);
        hooks->fileDialog = [&](const win::FileDialogRequest&) -> std::optional<std::string> { return csv; };
        hooks->modalDialog = [](CDialog& d) {
            dynamic_cast<CImportCSVDlg&>(d).OnOK();
            return IDCANCEL;
        };
        view.SendMessage(WM_COMMAND, CCustomerSearchView::ID_LIST_IMPORT, 0);
        view.DestroyWindow();
        frame.DestroyWindow();
    }
    for (const std::string& m : messages)
        std::printf("%s\n", text::ToUtf8Lenient(m).c_str());
    db.Close();
    return failures ? 1 : 0;
}
