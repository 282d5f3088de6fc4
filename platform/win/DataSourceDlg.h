#pragma once
// The dialog "选择数据源": a database file (typed, or picked with an open-file dialog) or a
// database server (host, port, database, user name, password, encryption and the
// certificate file to verify the server with). It answers the data
// layer's data-source request, so the data-source command can offer the choice without
// the data layer opening a window.

#include "platform/db/DataLink.h"
#include "platform/win/Dialog.h"

class CDataSourceDlg : public CDialog
{
public:
    enum { IDD = 2901 };
    enum : UINT {
        IDC_FILE = 1001,
        IDC_PATH = 1002,
        IDC_BROWSE = 1003,
        IDC_SERVER = 1004,
        IDC_HOST = 1005,
        IDC_PORT = 1006,
        IDC_DATABASE = 1007,
        IDC_USER = 1008,
        IDC_PASSWORD = 1009,
        IDC_SSLMODE = 1010,
        IDC_SSLROOTCERT = 1011,
    };

    explicit CDataSourceDlg(CWnd* pParent = nullptr);
    ~CDataSourceDlg() override;
    static void RegisterTemplate();

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    db::DataSourceChoice m_choice; // shown first (a server's fields); the answer after IDOK

private:
    void EnableFields();
};

namespace win {

// Installs the dialog as the data layer's chooser; the main program calls it once at
// start-up.
void InstallDataSourceChooser();

} // namespace win
