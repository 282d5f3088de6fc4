#pragma once
// The application object: prepares the program and creates the main frame, shown
// maximised. Everything after that (database, login) is the frame's own start-up.

class CMainFrame;

class CMainApp
{
public:
    CMainApp();
    ~CMainApp();
    CMainApp(const CMainApp&) = delete;
    CMainApp& operator=(const CMainApp&) = delete;

    // TRUE when the main window exists and is shown; FALSE ends the program.
    int InitInstance();

    CMainFrame* m_pMainWnd = nullptr;
};
