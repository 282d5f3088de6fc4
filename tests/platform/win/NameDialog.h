#pragma once
// The code-built dialog of the dialog and modal tests.

#include "platform/win/Button.h"
#include "platform/win/Dialog.h"
#include "platform/win/Edit.h"

#include <string>

namespace wintest {

// A dialog built in code, as the template dialogs of the program are: an edit and OK and
// Cancel buttons created in OnInitDialog; OK refuses while the edit is empty.
class NameDialog : public CDialog
{
public:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetWindowText("名称");
        m_edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, CRect(10, 10, 200, 34), this, 6001);
        m_ok.Create("确定", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 50, 90, 74), this, IDOK);
        m_cancel.Create("取消", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(100, 50, 180, 74), this, IDCANCEL);
        m_edit.SetFocus();
        return FALSE;
    }
    void OnOK() override
    {
        ++m_okTries;
        m_name = m_edit.GetWindowText();
        if (m_name.empty())
            return; // refused: stays open
        CDialog::OnOK();
    }
    CEdit m_edit;
    CButton m_ok;
    CButton m_cancel;
    int m_okTries = 0;
    std::string m_name;
};

// The 28-byte template of the code-built dialogs: a resizable popup of 280 x 160 units.
inline const unsigned char kTemplate[28] = { 0x00, 0x00, 0xCC, 0x90, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x18, 0x01, 0xA0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 };

} // namespace wintest
