#pragma once
// The dialog "发送短信": one short message to one mobile number through the gateway library
// SMSAPI.so of the program folder, with the SMS account of "data\smsgate.ini" (its
// password stored protected). The caller sets m_strMobile, runs DoModal, and on IDOK reads
// the sent text from m_strText. The account is written back only after a successful send.

#include "platform/win/Dialog.h"

#include <string>

class CSendSmsDlg : public CDialog
{
public:
    enum { IDD = 226 };
    explicit CSendSmsDlg(CWnd* pParent = nullptr);
    ~CSendSmsDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The count shown for a message: its UTF-16 units against the 60 of one message.
    static std::string CountText(const std::string& message);

    std::string m_strMobile;
    std::string m_strText;
    std::string m_strServerUrl;

    static void RegisterTemplate();

protected:
    void UpdateCharCount();

private:
    void SaveAccount(const std::string& user, const std::string& password);
};
