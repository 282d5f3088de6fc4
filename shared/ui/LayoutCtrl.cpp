/*
 * Hosts a row layout in a child window, creating buttons, labels and edits on itself and matching
 * buttons and labels to its background colour. Resizing the window runs the layout again, and
 * destroying it releases the controls. Commands and notifications that the base class does not
 * handle go to the parent, so the parent can treat the controls as its own. The background colour
 * comes from a settings file or, failing that, the system's button face.
 */
#include "shared/ui/LayoutCtrl.h"

#include "shared/settings/IniDocument.h"
#include "shared/settings/TextHelpers.h"
#include "shared/ui/ImageButton.h"
#include "shared/ui/LabelCtrl.h"
#include "platform/text/Numbers.h"
#include "platform/win/Dc.h"
#include "platform/win/Edit.h"
#include "platform/win/GdiConst.h"
#include "platform/win/SysMetrics.h"

COLORREF ReadUiColor(const char* section, const char* key, COLORREF fallback)
{
    CIniDocument doc;
    doc.Load(GetAppDir() + "uiprofile.ini");
    const char* value = doc.GetString(section, key);
    // Only a missing or empty value gives the fallback; "0" is a real setting and means black, and
    // "255" means pure red, as red is the low byte.
    if (!value || !*value)
        return fallback;
    return static_cast<COLORREF>(text::AtoiPrefix(value));
}

CLayoutCtrl::CLayoutCtrl()
{
    // The colour is read once per object, so an edited file affects only controls constructed
    // later.
    m_crBack = ReadUiColor("LayoutCtrl", "BackColor", GetSysColor(COLOR_BTNFACE));
}

CLayoutCtrl::~CLayoutCtrl() = default;

BOOL CLayoutCtrl::Create(const RECT& rect, CWnd* pParent, UINT id, DWORD style)
{
    return CWnd::Create("LayoutCtrl", "", style, rect, pParent, id);
}

BOOL CLayoutCtrl::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CWnd::PreCreateWindow(cs))
        return FALSE;
    // The edges are removed after the base class has run, so neither the caller's style nor the
    // base can bring them back.
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    cs.style &= ~static_cast<LONG>(WS_BORDER);
    return TRUE;
}

CLayoutRow* CLayoutCtrl::AddRow(int height, int flags)
{
    // The layout needs its owner before its own control factory is used, as that returns null
    // without one.
    m_layout.m_pOwner = this;
    return m_layout.AddRow(height, flags);
}

CImageButton* CLayoutCtrl::AddButton(CLayoutRow* pRow, const char* text, UINT id, int width, int flags)
{
    auto* button = new CImageButton;
    button->Create(text, WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP, CRect(0, 0, 0, 0), this, id);
    pRow->AddOwnedItem(button, width, flags);
    // Both colours are set to the background so that the button blends into the row.
    button->SetColor(2, m_crBack, TRUE);
    button->SetColor(4, m_crBack, TRUE);
    return button;
}

CLabelCtrl* CLayoutCtrl::AddLabel(CLayoutRow* pRow, const char* text, UINT id, int width, int flags)
{
    auto* label = new CLabelCtrl;
    label->Create(text, WS_CHILD | WS_VISIBLE | WS_GROUP, CRect(0, 0, 0, 0), this, id);
    pRow->AddOwnedItem(label, width, flags);
    label->SetBackColor(m_crBack);
    return label;
}

CEdit* CLayoutCtrl::AddEdit(CLayoutRow* pRow, UINT id, int width, int flags)
{
    auto* edit = new CEdit;
    edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, CRect(0, 0, 0, 0), this, id);
    pRow->AddOwnedItem(edit, width, flags);
    return edit;
}

BOOL CLayoutCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The parent sees only what the base class left unhandled, and its answer is dropped: the
    // sender gets TRUE in either case.
    if (!CWnd::OnCommand(wParam, lParam)) {
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, wParam, lParam);
    }
    return TRUE;
}

BOOL CLayoutCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (!CWnd::OnNotify(wParam, lParam, pResult)) {
        if (CWnd* parent = GetParent()) {
            // Here the parent's answer does matter, as some notifications are steered by their
            // result, so it is passed back to the control.
            const LRESULT r = parent->SendMessage(WM_NOTIFY, wParam, lParam);
            if (pResult)
                *pResult = r;
        }
    }
    return TRUE;
}

BOOL CLayoutCtrl::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, m_crBack);
    return TRUE;
}

void CLayoutCtrl::OnPaint()
{
    // Constructing the paint context validates the window; without it Windows would keep sending
    // WM_PAINT. The background is already drawn by OnEraseBkgnd.
    CPaintDC dc(this);
}

void CLayoutCtrl::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    if (GetSafeHwnd())
        m_layout.Layout(cx, cy);
}

void CLayoutCtrl::OnDestroy()
{
    // The controls are released while this window still exists, before the base class finishes its
    // own teardown.
    m_layout.Clear();
    CWnd::OnDestroy();
}
