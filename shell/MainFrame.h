#pragma once
// The program's only top-level window: menu, status bar, a splitter with the navigation bar
// on the left and the view holder on the right, the one database connection, the logged-in
// user and the product name of the title. Its commands turn menu and bar choices into
// views (CommandTable.h says which).

#include "platform/win/Wnd.h"
#include "shared/db/DbConnection.h"
#include "shared/ui/SplitterCtrl.h"
#include "shell/SmallBarCtrl.h"
#include "shell/ViewHolder.h"

#include <QPointer>

#include <memory>
#include <string>
#include <string_view>

class CPaintHold;
class QMainWindow;
class QLabel;

class CMainFrame : public CWnd
{
public:
    static constexpr UINT kSmallBarId = 9001;
    static constexpr int kBarWidth = 120;

    CMainFrame();
    ~CMainFrame() override;

    // Creates the window with the menu of the resource and the title; FALSE when it fails.
    BOOL LoadFrame(UINT nIDResource, DWORD dwStyle);
    void SetFrameTitle(std::string_view caption);
    CWnd* LoadPluginView(const char* library, const char* entry, const char* param);
    // Runs one command as the menu or the bar would.
    void RunCommand(UINT id);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    CSplitterCtrl m_wndSplitter;
    CSmallBarCtrl m_wndSmallBar;
    CViewHolder m_wndViewHolder;
    CDbConnection m_Connection;
    std::string m_strProductName;
    std::string m_strUserName;

    // Whether the frame deletes itself when its window is gone and ends the event loop
    // (the program's frame does; frames made by tests do not).
    bool m_bAutoDelete = true;
    bool m_bQuitOnDestroy = true;
    // Whether the first login starts the update program (tests turn it off).
    bool m_bStartUpdater = true;
    // Set when the login dialog ended with a user; for tests and the start-up probe.
    int m_nLogins = 0;

    QMainWindow* GetMainWindow() const;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parent) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    BOOL OnCreateClient();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnClose() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void PostNcDestroy() override;

private:
    void BuildMenu();
    BOOL CreateStatusBar();
    void OpenDatabase();
    void OnLogin();
    void OnOwnView(UINT id);
    void OnPluginView(UINT id);
    void OnHomePage();
    void OnAbout();
    void OnHtmlForm();
    void OnDataSource();
    void StartUpdater(bool automatic);

    QPointer<QMainWindow> m_pWindow;
    QPointer<QLabel> m_pIdle;
    std::unique_ptr<CPaintHold> m_pLoginPaintsFirst; // the frame paints after the first login
};
