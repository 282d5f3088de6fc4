#pragma once
// A small top-most window with a percentage in its caption, a text, a bar and a Cancel
// button, for long work on the user-interface thread. The work makes it modal (the main
// window is disabled meanwhile), moves the bar, lets queued messages through after each
// step and stops once m_bCancelled is set. Its position is kept in the profile's
// "Settings" X/Y. Whatever way the work ends, deleting the object gives the disabled
// window back.

#include "platform/db/ServerLinkEvents.h"
#include "platform/win/Button.h"
#include "platform/win/ProgressCtrl.h"
#include "platform/win/Static.h"
#include "platform/win/Wnd.h"

#include <optional>
#include <string>

class CPopupProgress : public CWnd
{
public:
    enum : UINT { kCancelId = 10, kTextId = 11, kBarId = 12 };

    CPopupProgress(CWnd* pParent, const char* title, BOOL bSmooth = FALSE);
    ~CPopupProgress() override;

    BOOL Create(CWnd* pParent, const char* title, BOOL bSmooth);
    using CWnd::Create;
    BOOL BeginModal(const char* title, BOOL bSmooth);
    void SetRange(int nLower, int nUpper, int nStep);
    int SetPos(int nPos);
    // Lets queued messages through. Escape cancels only when bCancelOnEscape; a close
    // request of the program or the end of the event loop cancels always.
    void PumpMessages(BOOL bCancelOnEscape);
    BOOL DestroyWindow() override;
    void OnCancel();

    // The caption for a percentage.
    static std::string CaptionFor(const std::string& title, int percent);
    // The rounded percentage of a position in a range (0 for an empty range), 0..100.
    static int PercentOf(int nPos, int nLower, int nUpper);

    BOOL m_bCancelled = FALSE;
    BOOL m_bModal = FALSE;
    BOOL m_bKeepPosition = TRUE;
    int m_nPos = 0;
    int m_nPercent = 0;
    int m_nStep = 1;
    int m_nUpper = 100;
    int m_nLower = 0;
    int m_nTextLines = 4;
    CStatic m_wndText;
    CProgressCtrl m_wndBar;
    CButton m_wndCancel;
    std::string m_strTitle = "Progress";
    std::string m_strCancel = " 取消 ";

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnClose() override;

private:
    void Arrange(int nLines, int nWidth);
    void RestorePosition();
    void SavePosition();

    CWnd* m_pDisabled = nullptr;
    QPointer<QWidget> m_disabledWindow; // the disabled window may go first
    BOOL m_bEscapeCancels = FALSE; // only while PumpMessages(TRUE) runs
    // While modal, long work runs under the window: a link's notice to the user waits.
    std::optional<db::LinkNoticeHold> m_noticeHold;
};
