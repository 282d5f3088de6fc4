#pragma once
// The update wizard: one Next button walks through checking for a new version,
// downloading the signed package, closing the main program, installing and restarting.
// Every failure ends it. In automatic mode it shows itself only when a newer version
// exists. The steps' work is CUpdateEngine's; this class shows texts and progress.

#include "platform/win/Dialog.h"
#include "platform/win/ProgressCtrl.h"
#include "updater/UpdateEngine.h"

#include <string>

class CUpdateWizardDlg : public CDialog
{
public:
    enum { IDD = 102 };
    static constexpr UINT kTextId = 1000;
    static constexpr UINT kProgressId = 1001;
    static constexpr UINT kNextId = 1002;
    static constexpr UINT_PTR kTimerId = 256;
    static constexpr UINT kAboutCommand = 16;

    // The program folder in the system's form, ending with a separator.
    explicit CUpdateWizardDlg(const std::string& folder, CWnd* pParent = nullptr);
    ~CUpdateWizardDlg() override;

    void SetAutomatic(int automatic) { m_nAutomatic = automatic; }
    int GetStep() const { return m_nStep; }
    CProgressCtrl& GetProgress() { return m_progress; }
    CUpdateEngine& GetEngine() { return m_engine; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnDestroy() override;
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnNext();

    int CheckVersionQuietly();
    void StepCheckVersion();
    void StepDownloadPackage();
    void StepCloseMainProgram();
    void StepInstallPackage();
    void StepFinish();
    // Lets a new text paint before a blocking step.
    void PumpMessages();

private:
    void SetText(const std::string& text);
    std::string GetText() const;
    void ShowMessage(const std::string& text);
    void EnableNext(BOOL enable);

    CProgressCtrl m_progress; // control 1001, bound when the dialog starts

    std::string m_strFolder;
    CUpdateEngine m_engine;
    int m_nStep = 0;
    int m_nAutomatic = 0;
    int m_nSeconds = 0;
};
