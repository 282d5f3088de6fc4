/*
 * Paints an owner-drawn push button and turns its clicks into a drop-down menu or an opened
 * address. Setters store the colours, images, menu and address. Mouse, focus, enable and
 * activation messages keep the hover flag and ask for a repaint; DrawItem then copies the item
 * state into flags that its helpers read, and paints background, border, image and caption in that
 * order. A click arrives at OnClicked through OnReflectCommand, and while the menu is up
 * m_bMenuOpen keeps the button drawn as pressed.
 */
#include "shared/ui/ImageButton.h"

#include "shared/ui/ImageOps.h"
#include "platform/win/Dc.h"
#include "platform/win/GdiConst.h"
#include "platform/win/Messages.h"
#include "platform/win/Shell.h"
#include "platform/win/Styles.h"
#include "platform/win/SysMetrics.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

CImageButton::CImageButton()
{
    SetDefaultColors(FALSE);
}

CImageButton::~CImageButton()
{
    FreeResources();
    m_menu.DestroyMenu();
}

void CImageButton::FreeResources()
{
    m_bitmaps[0] = Image();
    m_bitmaps[1] = Image();
}

const QImage& CImageButton::ImageFor(BOOL pressedOrHovered) const
{
    // The second image is the resting look. Without one, the first serves both states, so hovering
    // changes no picture.
    if (!pressedOrHovered && !m_bitmaps[1].image.isNull())
        return m_bitmaps[1].masked;
    return m_bitmaps[0].masked;
}

int CImageButton::SetBitmaps(int nBitmap, COLORREF crTransparent, int nBitmapSecond, COLORREF crTransparentSecond)
{
    CBitmap first;
    // Both bitmaps are locals: SetBitmapHandles takes the pixels over as QImage values, so the
    // handles need to live only through that call. A first bitmap that does not load also drops
    // the images held so far.
    if (!first.LoadBitmap(static_cast<UINT>(nBitmap))) {
        FreeResources();
        Invalidate();
        return 0;
    }
    HBITMAP second = nullptr;
    CBitmap secondBitmap;
    // -2 and -3 are not resource ids but requests for a derived copy; they travel on as fake
    // handles. A second bitmap that fails to load leaves the handle null, which gives a button
    // with one image.
    if (nBitmapSecond == -2 || nBitmapSecond == -3)
        second = reinterpret_cast<HBITMAP>(static_cast<std::intptr_t>(nBitmapSecond));
    else if (nBitmapSecond > 0 && secondBitmap.LoadBitmap(static_cast<UINT>(nBitmapSecond)))
        second = secondBitmap.GetSafeHandle();
    return SetBitmapHandles(first.GetSafeHandle(), crTransparent, second, crTransparentSecond);
}

// Replaces both images and builds their masked copies. Returns 1 when a handle carries an empty
// image, and 0 otherwise, including for a null hBitmap, which just clears the button.
int CImageButton::SetBitmapHandles(HBITMAP hBitmap, COLORREF crTransparent, HBITMAP hBitmapSecond,
                                   COLORREF crTransparentSecond)
{
    FreeResources();
    if (!hBitmap) {
        Invalidate();
        return 0;
    }
    if (hBitmap->image.isNull()) {
        FreeResources();
        return 1;
    }
    Image& first = m_bitmaps[0];
    first.image = hBitmap->image.convertToFormat(QImage::Format_ARGB32);
    first.transparent = crTransparent;
    const std::intptr_t code = reinterpret_cast<std::intptr_t>(hBitmapSecond);
    Image& second = m_bitmaps[1];
    // The codes must be tested before hBitmapSecond is dereferenced, because -2 and -3 point at no
    // object. The derived copy leaves pixels of the transparent colour unchanged, so the same
    // colour masks it as well.
    if (code == -3 || code == -2) {
        second.image = code == -3 ? ui::DarkerCopy(first.image, crTransparent)
                                  : ui::GreyCopy(first.image, crTransparent);
        second.transparent = crTransparent;
    } else if (hBitmapSecond) {
        if (hBitmapSecond->image.isNull()) {
            FreeResources();
            return 1;
        }
        second.image = hBitmapSecond->image.convertToFormat(QImage::Format_ARGB32);
        second.transparent = crTransparentSecond;
    }
    for (Image& img : m_bitmaps)
        if (!img.image.isNull())
            img.masked = ui::MaskTransparent(img.image, img.transparent);
    Invalidate();
    return 0;
}

int CImageButton::SetBitmapFile(const char* path, COLORREF crTransparent)
{
    const QImage image = ui::LoadImageFile(path ? path : "", -1);
    if (image.isNull())
        return 0;
    // The stack object stands in for a handle during the call only; SetBitmapHandles keeps the
    // image, not the pointer.
    GdiBitmap bitmap{image, false};
    return SetBitmapHandles(&bitmap, crTransparent);
}

// Returns 3 for an index outside 0 to 5 and 0 when the colour is stored. Without a window the
// repaint is skipped, so colours can be set before the button is created.
int CImageButton::SetColor(BYTE index, COLORREF color, BOOL repaint)
{
    if (index >= BTNST_MAX_COLORS)
        return 3;
    m_crColors[index] = color;
    if (repaint && GetSafeHwnd())
        Invalidate();
    return 0;
}

int CImageButton::SetDefaultColors(BOOL repaint)
{
    // The colours lie in pairs, background at the even index and text at the following odd one: i
    // runs 0, 2, 4 and fills all six.
    for (int i = 0; i < BTNST_MAX_COLORS; i += 2) {
        m_crColors[i] = GetSysColor(COLOR_BTNFACE);
        m_crColors[i + 1] = GetSysColor(COLOR_BTNTEXT);
    }
    if (repaint && GetSafeHwnd())
        Invalidate();
    return 0;
}

int CImageButton::SetMenu(UINT nMenu, CWnd* pOwner, int /*drawMode*/, UINT nToolbar, int /*cxIcon*/,
                          int /*cyIcon*/, COLORREF /*crMask*/, BOOL repaint)
{
    // The old menu goes first, so a failed load below leaves the button with no menu rather than
    // the former one.
    if (m_bHasMenu) {
        m_menu.DestroyMenu();
        m_bHasMenu = FALSE;
        m_hMenuOwner = nullptr;
        m_bMenuOpen = FALSE;
    }
    if (nMenu) {
        if (!m_menu.LoadMenu(nMenu))
            return 1;
        if (nToolbar) {
            CBitmap icons;
            // A toolbar bitmap that cannot be loaded makes the whole call fail; the menu just
            // loaded is destroyed again to match m_bHasMenu, which is still FALSE.
            if (!icons.LoadBitmap(nToolbar)) {
                m_menu.DestroyMenu();
                return 1;
            }
        }
        m_bHasMenu = TRUE;
        m_hMenuOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    }
    if (repaint && GetSafeHwnd())
        Invalidate();
    return 0;
}

int CImageButton::SetURL(const char* url)
{
    m_strURL.clear();
    if (url)
        m_strURL = url;
    return 0;
}

void CImageButton::PreSubclassWindow()
{
    // The type bits must be read before ModifyStyle overwrites them with BS_OWNERDRAW; afterwards
    // only m_bDefault tells that this was a default button.
    const DWORD style = GetStyle();
    if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        m_bDefault = TRUE;
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW, SWP_FRAMECHANGED);
    CButton::PreSubclassWindow();
}

void CImageButton::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    CDC* pDC = lpDIS->hDC;
    // The flags are set before any helper runs, as they choose colours, border, image and offsets.
    m_bPressed = (lpDIS->itemState & ODS_SELECTED) != 0 || m_bMenuOpen;
    m_bFocused = (lpDIS->itemState & ODS_FOCUS) != 0;
    m_bDisabled = (lpDIS->itemState & ODS_DISABLED) != 0;
    pDC->SetBkMode(TRANSPARENT);
    const CRect item(lpDIS->rcItem);
    DrawBackground(pDC, item);
    DrawBorder(pDC, item);
    CRect caption = item;
    std::string title;
    GetWindowText(title);
    if (HasImage()) {
        pDC->SetBkColor(RGB(255, 255, 255));
        DrawBitmapImage(pDC, item, caption, !title.empty());
    }
    if (!title.empty())
        DrawCaption(pDC, caption, title);
}

void CImageButton::DrawBackground(CDC* pDC, const CRect& rc)
{
    // Hover or press wins over focus, and focus over the resting colour. DrawCaption picks its
    // text colour in the same order, so background and text come from the same pair.
    COLORREF color = m_crColors[BTNST_COLOR_BK_OUT];
    if (m_bMouseOver || m_bPressed)
        color = m_crColors[BTNST_COLOR_BK_IN];
    else if (m_bFocused)
        color = m_crColors[BTNST_COLOR_BK_FOCUS];
    pDC->FillSolidRect(&rc, color);
}

void CImageButton::SetPushButtonLook(BOOL bPushLook)
{
    m_bPushLook = bPushLook;
    if (GetSafeHwnd())
        Invalidate();
}

void CImageButton::DrawBorder(CDC* pDC, const CRect& rc)
{
    QWidget* widget = GetSafeHwnd();
    if (m_bPushLook && widget && pDC->GetPainter()) {
        // The style's own push button, as the standard buttons of the resource dialogs draw.
        QStyleOptionButton opt;
        opt.initFrom(widget);
        opt.rect = QRect(rc.left, rc.top, rc.Width(), rc.Height());
        opt.state |= m_bPressed ? QStyle::State_Sunken : QStyle::State_Raised;
        opt.state.setFlag(QStyle::State_MouseOver, m_bMouseOver != FALSE);
        opt.state.setFlag(QStyle::State_HasFocus, m_bFocused != FALSE);
        opt.state.setFlag(QStyle::State_Enabled, !m_bDisabled);
        if (m_bDefault)
            opt.features |= QStyleOptionButton::DefaultButton;
        widget->style()->drawControl(QStyle::CE_PushButtonBevel, &opt, pDC->GetPainter(), widget);
        return;
    }
    // The flat look has no border at rest. Pressed puts the shadow at the top left, which reads as
    // sunken; hover swaps the two colours and reads as raised.
    if (m_bPressed)
        pDC->Draw3dRect(&rc, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
    else if (m_bMouseOver)
        pDC->Draw3dRect(&rc, GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DSHADOW));
}

void CImageButton::DrawBitmapImage(CDC* pDC, const CRect& item, CRect& caption, BOOL hasTitle)
{
    const QImage& image = ImageFor(m_bPressed || m_bMouseOver);
    const ui::ImagePlacement p = ui::PlaceButtonImage(item.left, item.top, item.Width(), item.Height(),
                                                      image.width(), image.height(), hasTitle, m_bPressed);
    // With a title the caption starts right of the image: for an item at 0 and an image 16 wide,
    // the image is at 3 and the caption begins at 19. Without a title it keeps the item's left
    // edge.
    caption.left = p.captionLeft;
    if (m_bDisabled) {
        // The image on white first, so light pixels drop out of the embossed shape.
        QImage flat(image.size(), QImage::Format_ARGB32);
        flat.fill(Qt::white);
        {
            // The inner block ends the painter before flat is read for the embossing.
            QPainter painter(&flat);
            painter.drawImage(0, 0, image);
        }
        pDC->DrawImage(p.left, p.top,
                       ui::EmbossedImage(flat, ui::ToQRgb(GetSysColor(COLOR_3DHILIGHT)),
                                         ui::ToQRgb(GetSysColor(COLOR_3DSHADOW))));
        return;
    }
    pDC->DrawImage(p.left, p.top, image);
}

void CImageButton::DrawCaption(CDC* pDC, const CRect& captionIn, const std::string& title)
{
    CRect caption = captionIn;
    // The same one-pixel shift that PlaceButtonImage gives a pressed image, so picture and text
    // move together.
    if (m_bPressed)
        caption.OffsetRect(m_ptPressedOffset.x, m_ptPressedOffset.y);
    CRect centre = caption;
    // DT_CALCRECT only measures: it shrinks centre to the wrapped text. The next step moves that
    // rectangle to the middle, so a text of 40 by 12 in a caption of 100 by 24 shifts by 30 and 6.
    pDC->DrawText(title, &centre, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
    centre.OffsetRect((caption.Width() - centre.Width()) / 2, (caption.Height() - centre.Height()) / 2);
    if (m_bDisabled) {
        // Disabled text is drawn twice: the highlight one pixel down and right, then the shadow
        // colour on top at the true place. The reverse order would let the highlight cover the
        // text.
        centre.OffsetRect(1, 1);
        pDC->SetTextColor(GetSysColor(COLOR_3DHILIGHT));
        pDC->DrawText(title, &centre, DT_WORDBREAK | DT_CENTER);
        centre.OffsetRect(-1, -1);
        pDC->SetTextColor(GetSysColor(COLOR_3DSHADOW));
        pDC->DrawText(title, &centre, DT_WORDBREAK | DT_CENTER);
        return;
    }
    COLORREF color = m_crColors[BTNST_COLOR_FG_OUT];
    if (m_bMouseOver || m_bPressed)
        color = m_crColors[BTNST_COLOR_FG_IN];
    else if (m_bFocused)
        color = m_crColors[BTNST_COLOR_FG_FOCUS];
    pDC->SetTextColor(color);
    pDC->DrawText(title, &centre, DT_WORDBREAK | DT_CENTER);
}

void CImageButton::OnMouseMove(UINT nFlags, CPoint point)
{
    CButton::OnMouseMove(nFlags, point);
    // A move with the left button held does not start a hover, so a drag that began elsewhere
    // passes over without lighting the button.
    if ((nFlags & MK_LBUTTON) && !m_bMouseOver)
        return;
    CRect rc;
    GetClientRect(&rc);
    if (rc.PtInRect(point)) {
        if (!m_bMouseOver) {
            m_bMouseOver = TRUE;
            Invalidate();
            // A leave request is good for one WM_MOUSELEAVE only, so it is made anew each time a
            // hover starts. Without it the highlight would stay once the pointer left the window.
            TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, GetSafeHwnd(), 0};
            _TrackMouseEvent(&tme);
        }
    } else {
        EndHover();
    }
}

void CImageButton::EndHover()
{
    // Several messages can end the same hover; the test keeps all but the first from repainting.
    if (m_bMouseOver) {
        m_bMouseOver = FALSE;
        Invalidate();
    }
}

void CImageButton::OnKillFocus(CWnd* pNewWnd)
{
    CButton::OnKillFocus(pNewWnd);
    EndHover();
}

void CImageButton::OnEnable(BOOL bEnable)
{
    CButton::OnEnable(bEnable);
    if (!bEnable) {
        // Only a button that had the focus hands it on: moving someone else's focus would
        // pull the caret out of the field the user is typing in.
        if (GetFocus() == this) {
            CWnd* parent = GetParent();
            CWnd* next = parent ? parent->GetNextDlgTabItem(this) : nullptr;
            // The search can come back to this button when no other control can take the focus;
            // the parent takes it then.
            if (next && next != this)
                next->SetFocus();
            else if (parent)
                parent->SetFocus();
        }
        EndHover();
    }
}

LRESULT CImageButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSELEAVE:
    case WM_CANCELMODE:
        EndHover();
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            EndHover();
        break;
    case WM_SYSCOLORCHANGE: {
        // The base class handles the change first. The reset then replaces all six colours, so
        // those given through SetColor have to be set again afterwards.
        const LRESULT r = CButton::WindowProc(message, wParam, lParam);
        SetDefaultColors(TRUE);
        return r;
    }
    case WM_GETDLGCODE:
        // Exactly one of the two codes is reported, so the dialog's keyboard handling sees a push
        // button that can become the default, although its style says owner-drawn.
        return (CButton::WindowProc(message, wParam, lParam) & ~(DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
            | (m_bDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case BM_SETSTYLE:
        // Dialogs send this message to move the default mark. The wish is noted in m_bDefault,
        // while the type passed on stays BS_OWNERDRAW; otherwise DrawItem would no longer be asked
        // to paint.
        m_bDefault = (wParam & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
        return CButton::WindowProc(message, (wParam & ~BS_TYPEMASK) | BS_OWNERDRAW, lParam);
    // The button has no check state: setting one is swallowed, and asking for it gives 0.
    case BM_SETCHECK:
        return 0;
    case BM_GETCHECK:
        return 0;
    case WM_LBUTTONDBLCLK:
        // A double click acts as two clicks.
        return CButton::WindowProc(WM_LBUTTONDOWN, wParam, lParam);
    default:
        break;
    }
    return CButton::WindowProc(message, wParam, lParam);
}

BOOL CImageButton::OnReflectCommand(UINT nCode)
{
    // TRUE marks the click as handled, which happens for a button with a menu. Opening an address
    // still returns FALSE.
    if (nCode == BN_CLICKED)
        return OnClicked();
    return CButton::OnReflectCommand(nCode);
}

BOOL CImageButton::OnClicked()
{
    SetFocus();
    if (m_bHasMenu) {
        CRect rc;
        GetWindowRect(&rc);
        m_bMenuOpen = TRUE;
        Invalidate();
        // Paints the pressed look at once, before the menu's own loop takes over.
        UpdateWindow();
        CMenu* popup = m_menu.GetSubMenu(0);
        UINT cmd = 0;
        if (popup)
            cmd = popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_NONOTIFY | TPM_RETURNCMD,
                                        rc.left, rc.bottom, this);
        m_bMenuOpen = FALSE;
        Invalidate();
        // The command is 0 when the menu was dismissed. It is posted rather than sent, so the
        // owner acts on it after this click has been dealt with.
        if (cmd && m_hMenuOwner)
            ::PostMessage(m_hMenuOwner.data(), WM_COMMAND, MAKEWPARAM(cmd, 0), 0);
        return TRUE;
    }
    if (!m_strURL.empty())
        win::OpenUrl(m_strURL);
    return FALSE;
}
