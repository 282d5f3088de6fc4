/*
 * Shows text or a picture through a QLabel. CWnd::CreateEx asks CreateWidget for the label, and
 * later changes arrive through ApplyStyle and ApplyText, both of which do nothing when the label
 * does not exist. The style decides how text is read, so ApplyStyle ends by applying the stored
 * text again.
 */
#include "platform/win/Static.h"

#include "platform/text/Gbk.h"

#include <QLabel>
#include <QPixmap>

BOOL CStatic::Create(const char* lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, "Static", lpszText, dwStyle | WS_CHILD, rect, pParentWnd, nID, nullptr);
}

QWidget* CStatic::CreateWidget(const CREATESTRUCT&, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setMouseTracking(true);
    return label;
}

void CStatic::ApplyStyle(DWORD, DWORD dwNewStyle)
{
    auto* label = qobject_cast<QLabel*>(m_hWnd.data());
    if (!label)
        return;
    // The low five bits hold one kind as a number, not separate flags, so they are masked out and
    // compared whole.
    DWORD kind = dwNewStyle & 0x1F;
    Qt::Alignment align = Qt::AlignLeft;
    if (kind == SS_CENTER)
        align = Qt::AlignHCenter;
    else if (kind == SS_RIGHT)
        align = Qt::AlignRight;
    align |= (dwNewStyle & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    label->setAlignment(align);
    // The left, centre and right kinds are 0 to 2 and wrap; higher kinds stay on one line.
    label->setWordWrap(kind <= SS_RIGHT);
    label->setFrameStyle((dwNewStyle & SS_SUNKEN) ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    ApplyText(m_strText);
}

void CStatic::ApplyText(const std::string& text)
{
    auto* label = qobject_cast<QLabel*>(m_hWnd.data());
    if (!label || (m_dwStyle & 0x1F) == SS_BITMAP)
        return;
    QString s = text::ToQString(text);
    if (!(m_dwStyle & SS_NOPREFIX)) {
        // A single '&' marks a mnemonic and is not shown; "&&" shows one.
        QString out;
        // "&Save && exit" becomes "Save & exit": each '&' is skipped and the character after it is
        // copied as it is. A lone '&' at the very end is dropped.
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i] == QLatin1Char('&') && i + 1 < s.size()) {
                ++i;
                out += s[i];
            } else if (s[i] != QLatin1Char('&')) {
                out += s[i];
            }
        }
        s = out;
    }
    label->setText(s);
}

// Hands back the previous handle and frees nothing, so both bitmaps stay the caller's to manage.
HBITMAP CStatic::SetBitmap(HBITMAP hBitmap)
{
    HBITMAP old = m_hBitmap;
    m_hBitmap = hBitmap;
    if (auto* label = qobject_cast<QLabel*>(m_hWnd.data()))
        label->setPixmap(hBitmap ? QPixmap::fromImage(hBitmap->image) : QPixmap());
    return old;
}

LRESULT CStatic::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT r = CWnd::DefWindowProc(message, wParam, lParam);
    if (m_dwStyle & SS_NOTIFY) {
        // A release outside the label is not a click, so the user can drag away to cancel.
        if (message == WM_LBUTTONUP && m_hWnd && m_hWnd->rect().contains(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))
            NotifyParentCommand(STN_CLICKED);
        else if (message == WM_LBUTTONDBLCLK)
            NotifyParentCommand(STN_DBLCLK);
    }
    return r;
}
