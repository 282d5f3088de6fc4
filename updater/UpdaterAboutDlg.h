#pragma once
// The updater's About box, opened from the wizard's system menu.

#include "platform/win/Dialog.h"

class CUpdaterAboutDlg : public CDialog
{
public:
    enum { IDD = 100 };
    explicit CUpdaterAboutDlg(CWnd* pParent = nullptr);
    ~CUpdaterAboutDlg() override;
};
