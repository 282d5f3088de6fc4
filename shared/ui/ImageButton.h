#pragma once
// The flat push button of every list view's toolbar and every code-built dialog: six
// state colours, an image with a transparent colour (optionally a second one for the
// resting state), hover highlighting and an optional drop-down menu whose chosen command
// is posted to an owner window.

#include "platform/win/Button.h"
#include "platform/win/Menu.h"


#include <QImage>
#include <QPointer>
#include <QWidget>

#include <string>

class CImageButton : public CButton
{
public:
    CImageButton();
    ~CImageButton() override;

    // second: a resource id, 0 for none, -2 for a grey copy, -3 for a darker copy.
    int SetBitmaps(int nBitmap, COLORREF crTransparent, int nBitmapSecond = 0, COLORREF crTransparentSecond = 0);
    int SetBitmapHandles(HBITMAP hBitmap, COLORREF crTransparent, HBITMAP hBitmapSecond = nullptr,
                         COLORREF crTransparentSecond = 0);
    int SetBitmapFile(const char* path, COLORREF crTransparent);
    int SetColor(BYTE index, COLORREF color, BOOL repaint = TRUE);
    int SetDefaultColors(BOOL repaint = TRUE);
    int SetMenu(UINT nMenu, CWnd* pOwner, int drawMode = 1, UINT nToolbar = 0, int cxIcon = 16, int cyIcon = 16,
                COLORREF crMask = RGB(255, 0, 255), BOOL repaint = TRUE);
    int SetURL(const char* url);
    // The OK and Cancel of a code-built dialog look as in every other dialog: a framed
    // push button, the default one marked, instead of the flat toolbar look.
    void SetPushButtonLook(BOOL bPushLook = TRUE);
    void FreeResources();

    COLORREF GetColor(int index) const { return m_crColors[index]; }
    BOOL IsMouseOver() const { return m_bMouseOver; }
    BOOL HasImage() const { return !m_bitmaps[0].image.isNull(); }
    // The image drawn in the given state (entry 1 at rest when there is one).
    const QImage& ImageFor(BOOL pressedOrHovered) const;

    // Values of the second image that ask for a copy of the first.
    static HBITMAP GreyCopy() { return reinterpret_cast<HBITMAP>(static_cast<std::intptr_t>(-2)); }
    static HBITMAP DarkerCopy() { return reinterpret_cast<HBITMAP>(static_cast<std::intptr_t>(-3)); }

    enum { BTNST_COLOR_BK_IN = 0, BTNST_COLOR_FG_IN, BTNST_COLOR_BK_OUT, BTNST_COLOR_FG_OUT,
           BTNST_COLOR_BK_FOCUS, BTNST_COLOR_FG_FOCUS, BTNST_MAX_COLORS };

protected:
    void PreSubclassWindow() override;
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnReflectCommand(UINT nCode) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnKillFocus(CWnd* pNewWnd) override;
    void OnEnable(BOOL bEnable) override;

    virtual void DrawBackground(CDC* pDC, const CRect& rc);
    virtual void DrawBorder(CDC* pDC, const CRect& rc);
    virtual void DrawBitmapImage(CDC* pDC, const CRect& item, CRect& caption, BOOL hasTitle);
    virtual void DrawCaption(CDC* pDC, const CRect& caption, const std::string& title);

private:
    // Whether the click was consumed (a drop-down menu).
    BOOL OnClicked();
    void EndHover();

    struct Image
    {
        QImage image;      // as loaded
        QImage masked;     // transparent colour cleared
        COLORREF transparent = 0;
    };

    BOOL m_bDrawDisabledEmbossed = TRUE;
    CPoint m_ptImageMargin{3, 3};
    CPoint m_ptPressedOffset{1, 1};
    BOOL m_bMouseOver = FALSE;
    BOOL m_bPressed = FALSE;
    BOOL m_bFocused = FALSE;
    BOOL m_bDisabled = FALSE;
    BOOL m_bDefault = FALSE;
    BOOL m_bPushLook = FALSE;
    COLORREF m_crColors[BTNST_MAX_COLORS];
    QPointer<QWidget> m_hMenuOwner; // a window gone by the time of the choice gets nothing
    BOOL m_bMenuOpen = FALSE;
    CMenu m_menu;
    BOOL m_bHasMenu = FALSE;
    std::string m_strURL;
    Image m_bitmaps[2];
};
