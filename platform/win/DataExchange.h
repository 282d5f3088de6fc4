#pragma once
// Dialog data exchange as the system's dialogs use it: DoDataExchange binds controls of a
// resource dialog to member objects (DDX_Control) and moves texts and checks between
// controls and members, in the direction UpdateData gives.

#include "platform/win/WinTypes.h"

#include <string>

class CWnd;

class CDataExchange
{
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate)
        , m_pDlgWnd(pDlgWnd)
    {
    }
    // Marks the exchange as failed; UpdateData then returns FALSE.
    void Fail() { m_bFailed = true; }
    bool Failed() const { return m_bFailed; }

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;

private:
    bool m_bFailed = false;
};

// Attaches the dialog's control nIDC to rControl once (a later call keeps the binding).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
