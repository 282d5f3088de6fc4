/*
 * Shows the update as a dialog in which each click on Next runs one step of the engine and then
 * displays its outcome. OnNext moves m_nStep forward before it calls the step, so the number names
 * the step begun last. Closing the main program is only requested by its step; the one-second
 * timer then polls until the program has gone and enables Next. A step that fails shows the
 * engine's message, if there is one, and cancels the dialog, except the last, which ends it as
 * completed.
 */
#include "updater/UpdateWizardDlg.h"

#include "updater/UpdaterAboutDlg.h"

#include "platform/win/Cursor.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"

#include <QCoreApplication>

namespace {

// Values of the system's headers that the layer does not name.
constexpr DWORD kExAppWindow = 0x00040000; // own task-bar button

win::DialogTemplate WizardTemplate()
{
    win::DialogTemplate t;
    t.style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.exStyle = kExAppWindow;
    t.cx = 320;
    t.cy = 200;
    t.caption = "软件升级程序";
    t.fontFace = "宋体";
    t.fontPoints = 9;
    // Enter presses Next through BS_DEFPUSHBUTTON. Cancel carries IDCANCEL, which OnCommand leaves
    // to the base class.
    t.items = {
        {"Edit", CUpdateWizardDlg::kTextId, "", 7, 7, 306, 152,
         ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP, 0},
        {"msctls_progress32", CUpdateWizardDlg::kProgressId, "", 7, 162, 306, 8, WS_BORDER | WS_VISIBLE, 0},
        {"Button", CUpdateWizardDlg::kNextId, "下一步", 166, 179, 50, 14,
         BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0},
        {"Button", IDCANCEL, "取消", 263, 179, 50, 14, WS_VISIBLE | WS_TABSTOP, 0},
    };
    return t;
}

} // namespace

CUpdateWizardDlg::CUpdateWizardDlg(const std::string& folder, CWnd* pParent)
    : m_strFolder(folder)
    , m_engine(folder)
{
    InitModalIndirect(WizardTemplate(), pParent);
}

CUpdateWizardDlg::~CUpdateWizardDlg() = default;

void CUpdateWizardDlg::SetText(const std::string& text)
{
    SetDlgItemText(kTextId, text);
}

std::string CUpdateWizardDlg::GetText() const
{
    return GetDlgItemText(kTextId);
}

void CUpdateWizardDlg::ShowMessage(const std::string& text)
{
    if (!text.empty())
        MessageBox(text);
}

void CUpdateWizardDlg::EnableNext(BOOL enable)
{
    if (CWnd* next = GetDlgItem(kNextId))
        next->EnableWindow(enable);
}

BOOL CUpdateWizardDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_progress.SubclassDlgItem(kProgressId, this);
    SetDefID(kNextId);
    // Must come before the quiet check and the welcome text, since both read the loaded settings.
    m_engine.Load();

    if (m_nAutomatic) {
        // The quiet check gives 0 for a failed download as well as for an unchanged version, so
        // both end the dialog without a word.
        if (!CheckVersionQuietly()) {
            EndDialog(IDCANCEL);
            return TRUE;
        }
        m_nStep = 0;
        CWnd* next = GetDlgItem(kNextId);
        // Posted rather than called, so the click is handled after OnInitDialog has returned. Step
        // 0 then checks the version a second time, now with its texts.
        PostMessage(WM_COMMAND, MAKEWPARAM(kNextId, BN_CLICKED),
                    reinterpret_cast<LPARAM>(next ? next->GetSafeHwnd() : nullptr));
    }
    SetText("欢迎使用软件升级程序\r\n\r\n本程序将引导你对 " + m_engine.GetSetting("Name") + " 进行升级");
    SetTimer(kTimerId, 1000);
    return TRUE;
}

BOOL CUpdateWizardDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kNextId && HIWORD(wParam) == BN_CLICKED) {
        OnNext();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CUpdateWizardDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSCOMMAND) {
        OnSysCommand(static_cast<UINT>(wParam), lParam);
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CUpdateWizardDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    // The system uses the low four bits of a WM_SYSCOMMAND id itself, so they are masked off:
    // 0x0013 still matches 16 (0x0010).
    if ((nID & 0xFFF0) == kAboutCommand) {
        CUpdaterAboutDlg about(this);
        about.DoModal();
        return;
    }
    // Calls the base class's WindowProc by name; this class's own would lead straight back here
    // without end.
    CDialog::WindowProc(WM_SYSCOMMAND, nID, lParam);
}

void CUpdateWizardDlg::OnDestroy()
{
    KillTimer(kTimerId);
    CDialog::OnDestroy();
}

void CUpdateWizardDlg::PumpMessages()
{
    QCoreApplication::processEvents();
}

void CUpdateWizardDlg::OnNext()
{
    switch (m_nStep) {
    case 0:
        m_nStep = 1;
        StepCheckVersion();
        break;
    case 1:
        m_nStep = 2;
        StepDownloadPackage();
        break;
    case 2:
        m_nStep = 3;
        StepCloseMainProgram();
        break;
    case 3:
        m_nStep = 4;
        StepInstallPackage();
        break;
    case 4:
        m_nStep = 5;
        StepFinish();
        break;
    // After the last step m_nStep is 5, and further clicks do nothing.
    default:
        break;
    }
}

int CUpdateWizardDlg::CheckVersionQuietly()
{
    return m_engine.CheckVersionQuietly();
}

void CUpdateWizardDlg::StepCheckVersion()
{
    SetText("检测新版本...\r\n");
    PumpMessages();
    int result;
    {
        // The inner scope ends the wait cursor before a message box can appear.
        CWaitCursor wait;
        result = m_engine.CheckVersion();
    }
    // An up-to-date version (0) ends the wizard just as a failure does; only the message differs.
    if (result != 1) {
        ShowMessage(m_engine.GetMessage());
        OnCancel();
        return;
    }
    SetText("检测到最新版本: " + m_engine.GetNewVersion() + "\r\n新版本具有一下特征:\r\n" + m_engine.GetFeature());
}

void CUpdateWizardDlg::StepDownloadPackage()
{
    SetText("下载升级文件包...\r\n");
    PumpMessages();
    EnableNext(FALSE);
    int result;
    {
        CWaitCursor wait;
        result = m_engine.DownloadPackage();
    }
    EnableNext(TRUE);
    if (result != CUpdateEngine::Done) {
        ShowMessage(m_engine.GetMessage());
        OnCancel();
        return;
    }
    SetText("下载升级文件包...\r\n下载完毕");
}

void CUpdateWizardDlg::StepCloseMainProgram()
{
    if (m_engine.GetSetting("module").empty())
        return;
    // From here on OnTimer is what enables Next again, once no process of the main program is
    // left.
    EnableNext(FALSE);
    SetText("关闭主程序");
    if (m_engine.CloseMainProgram() == CUpdateEngine::Failed) {
        ShowMessage(m_engine.GetMessage());
        OnCancel();
        return;
    }
    m_progress.SetRange32(0, 10);
}

void CUpdateWizardDlg::OnTimer(UINT_PTR nIDEvent)
{
    CDialog::OnTimer(nIDEvent);
    if (nIDEvent != kTimerId || m_nStep != 3)
        return;
    ++m_nSeconds;
    if (m_engine.IsMainProgramRunning()) {
        // Tested for equality so the request to close by hand appears only once. Polling goes on
        // afterwards, and Next is enabled at the first tick that finds the program gone.
        if (m_nSeconds == 10)
            ShowMessage("关闭主程序失败,请手工关闭");
        else
            m_progress.SetPos(m_nSeconds);
        return;
    }
    m_progress.SetPos(10);
    EnableNext(TRUE);
}

void CUpdateWizardDlg::StepInstallPackage()
{
    SetText("安装升级文件包...\r\n\r\n");
    PumpMessages();
    int result = m_engine.InstallPackage([&](int index, int count) {
        // The number of entries is known only from the callback, so the first entry sets the bar's
        // range.
        if (index == 0) {
            m_progress.SetRange32(0, count);
            m_progress.ShowWindow(SW_SHOW);
        }
        m_progress.SetPos(index);
    });
    if (result != CUpdateEngine::Done) {
        ShowMessage(m_engine.GetMessage());
        OnCancel();
        return;
    }
    m_progress.ShowWindow(SW_HIDE);
    SetText(GetText() + "安装完毕\r\n\r\n点击'完成'," + m_engine.GetSetting("Name") + " 将重新启动");
    if (CWnd* next = GetDlgItem(kNextId))
        next->SetWindowText("完成");
}

void CUpdateWizardDlg::StepFinish()
{
    // The package is already installed at this point, so a problem is shown but the dialog still
    // ends with IDOK.
    if (m_engine.Finish() != CUpdateEngine::Done)
        ShowMessage(m_engine.GetMessage());
    EndDialog(IDOK);
}
