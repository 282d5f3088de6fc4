#pragma once
// The Help menu's About box: product name, version and release date, home page and
// support links, sales and rights lines, read from the product's settings file and from
// "settings.ini" (kept current by the update program). No buttons: the close box or
// Escape closes it.

#include "shared/ui/LabelCtrl.h"
#include "shared/ui/Layout.h"
#include "shared/ui/LinkLabel.h"
#include "shared/ui/TemplateDlg.h"

#include <string>

class CAboutDlg : public CTemplateDlg
{
public:
    CAboutDlg();
    ~CAboutDlg() override;

    BOOL OnInitDialog() override;
    void OnSize(UINT nType, int cx, int cy) override;

    std::string m_strSettingsFile; // relative to the program folder; the frame sets "tovrel.ini"
    CLayout m_Layout;
    CLabelCtrl m_wndProductName;
    CLabelCtrl m_wndVersion;
    CLabelCtrl m_wndPublishDate;
    CLinkLabel m_wndSupport;
    CLabelCtrl m_wndSales;
    CLinkLabel m_wndHomepage;
    CLabelCtrl m_wndCopyright;
};
