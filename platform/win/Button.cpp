/*
 * Runs the "Button" window class on Qt widgets. CreateWidget picks the Qt class from the type bits
 * of the style, and the check, state and style accessors send BM_ messages that DefWindowProc
 * carries out on that widget. Clicks go to the parent as BN_CLICKED. For the owner-drawn type,
 * OnPaint packs the state into a DRAWITEMSTRUCT and sends it to the parent; when the message is
 * reflected, OnChildNotify passes it to DrawItem.
 */
#include "platform/win/Button.h"

#include "platform/text/Gbk.h"
#include "platform/win/Dc.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

DWORD TypeOf(DWORD style) { return style & BS_TYPEMASK; }

bool IsCheckType(DWORD type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

bool IsRadioType(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

} // namespace

BOOL CButton::Create(const char* lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, "Button", lpszCaption, dwStyle | WS_CHILD, rect, pParentWnd, nID, nullptr);
}

QWidget* CButton::CreateWidget(const CREATESTRUCT& cs, QWidget* parent)
{
    DWORD type = TypeOf(DWORD(cs.style));
    QWidget* widget;
    if (IsCheckType(type)) {
        auto* box = new QCheckBox(parent);
        box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        widget = box;
    } else if (IsRadioType(type)) {
        auto* radio = new QRadioButton(parent);
        // Qt unchecks sibling radios under the same parent only while this is on, so a plain
        // BS_RADIOBUTTON leaves its siblings alone.
        radio->setAutoExclusive(type == BS_AUTORADIOBUTTON);
        widget = radio;
    } else if (type == BS_GROUPBOX) {
        // A QGroupBox is no QAbstractButton, so it must leave before the cast and the click
        // connection below.
        return new QGroupBox(parent);
    } else {
        auto* push = new QPushButton(parent);
        // Qt turns this on for buttons inside a QDialog, where Enter would then press whichever of
        // them has the focus.
        push->setAutoDefault(false);
        widget = push;
    }
    auto* button = static_cast<QAbstractButton*>(widget);
    QObject::connect(button, &QAbstractButton::clicked, button, [button] {
        // The CWnd is looked up at click time rather than captured, and a null result drops the
        // click.
        if (CWnd* wnd = CWnd::FromHandle(button))
            wnd->NotifyParentCommand(BN_CLICKED);
    });
    return widget;
}

void CButton::ApplyText(const std::string& text)
{
    QString s = text::ToQString(text);
    if (auto* b = qobject_cast<QAbstractButton*>(m_hWnd.data()))
        b->setText(s);
    else if (auto* g = qobject_cast<QGroupBox*>(m_hWnd.data()))
        g->setTitle(s);
}

void CButton::ApplyStyle(DWORD, DWORD dwNewStyle)
{
    if (auto* push = qobject_cast<QPushButton*>(m_hWnd.data())) {
        push->setDefault(TypeOf(dwNewStyle) == BS_DEFPUSHBUTTON);
        push->update();
    }
    if (m_hWnd)
        m_hWnd->setFocusPolicy((dwNewStyle & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
}

int CButton::GetCheck() const { return int(const_cast<CButton*>(this)->SendMessage(BM_GETCHECK, 0, 0)); }
void CButton::SetCheck(int nCheck) { SendMessage(BM_SETCHECK, WPARAM(nCheck), 0); }
UINT CButton::GetState() const { return UINT(const_cast<CButton*>(this)->SendMessage(BM_GETSTATE, 0, 0)); }
void CButton::SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, WPARAM(bHighlight), 0); }
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }
void CButton::DrawItem(LPDRAWITEMSTRUCT) { }

LRESULT CButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* button = qobject_cast<QAbstractButton*>(m_hWnd.data());
    switch (message) {
    case BM_GETCHECK: {
        auto* box = qobject_cast<QCheckBox*>(button);
        if (box)
            return box->checkState() == Qt::Checked ? BST_CHECKED
                                                    : box->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                                                               : BST_UNCHECKED;
        // Radios end here, and so does a group box: its cast to QAbstractButton gives null, which
        // reads as unchecked.
        return button && button->isCheckable() && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    }
    case BM_SETCHECK: {
        if (auto* box = qobject_cast<QCheckBox*>(button))
            box->setCheckState(wParam == BST_CHECKED         ? Qt::Checked
                                   : wParam == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                                 : Qt::Unchecked);
        else if (auto* radio = qobject_cast<QRadioButton*>(button)) {
            bool exclusive = radio->autoExclusive();
            // Qt refuses to uncheck the checked radio of an exclusive group, so exclusivity is
            // lifted for the change and then put back. Siblings are not unchecked by this call.
            radio->setAutoExclusive(false);
            radio->setChecked(wParam == BST_CHECKED);
            radio->setAutoExclusive(exclusive);
        }
        return 0;
    }
    case BM_GETSTATE: {
        // The check state fills the low bits and the flags are added above it: a checked button
        // with focus that is not pressed gives 1 | 8 = 9.
        UINT state = UINT(DefWindowProc(BM_GETCHECK, 0, 0));
        if (button && button->isDown())
            state |= 0x0004; // BST_PUSHED
        if (m_hWnd && m_hWnd->hasFocus())
            state |= 0x0008; // BST_FOCUS
        return state;
    }
    case BM_SETSTATE:
        m_bHighlight = wParam != 0;
        if (button)
            button->setDown(m_bHighlight);
        return 0;
    case BM_SETSTYLE: {
        DWORD old = m_dwStyle;
        // Only the low word, which holds the button style, is replaced: 0x50010000 with wParam 1
        // becomes 0x50010001, keeping WS_ flags such as WS_TABSTOP.
        m_dwStyle = (m_dwStyle & 0xFFFF0000u) | (DWORD(wParam) & 0xFFFF);
        ApplyStyle(old, m_dwStyle);
        if (LOWORD(lParam) && m_hWnd)
            m_hWnd->update();
        return 0;
    }
    case BM_CLICK:
        if (button)
            button->click();
        return 0;
    case WM_GETDLGCODE: {
        DWORD type = TypeOf(m_dwStyle);
        if (type == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (IsRadioType(type))
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return DLGC_BUTTON;
    }
    default: return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM) {
        // lParam is the address of the structure that OnPaint built. Returning TRUE marks the
        // message as handled, so the base class does not see it.
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

void CButton::OnPaint()
{
    if (TypeOf(m_dwStyle) != BS_OWNERDRAW) {
        CWnd::OnPaint();
        return;
    }
    auto* button = qobject_cast<QAbstractButton*>(m_hWnd.data());
    // Must outlive the drawing call, because dis.hDC points to it. Both live on this stack frame,
    // so a handler may not keep either pointer.
    CPaintDC dc(this);
    DRAWITEMSTRUCT dis {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = m_nID;
    dis.itemAction = ODA_DRAWENTIRE;
    // Either source counts as pressed: the mouse through Qt, or BM_SETSTATE through m_bHighlight.
    if (button && (button->isDown() || m_bHighlight))
        dis.itemState |= ODS_SELECTED;
    if (m_hWnd && m_hWnd->hasFocus())
        dis.itemState |= ODS_FOCUS;
    if (!IsWindowEnabled() || (m_hWnd && !m_hWnd->isEnabled()))
        dis.itemState |= ODS_DISABLED;
    dis.hwndItem = m_hWnd.data();
    dis.hDC = &dc;
    CRect rc;
    GetClientRect(&rc);
    dis.rcItem = rc;
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_DRAWITEM, m_nID, LPARAM(&dis));
    else
        DrawItem(&dis);
}
