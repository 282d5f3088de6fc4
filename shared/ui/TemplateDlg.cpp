/*
 * Builds a dialog from a template held in memory, with no controls in it, and paints its
 * background with a colour or a stretched bitmap. The constructor writes the template and
 * AddTemplateStyle adds to it, which must happen before InitModalIndirect passes it on. OnCreate
 * loads the bitmap that OnEraseBkgnd draws. Once the window exists, SetSize and EnsureClientSize
 * change its size.
 */
#include "shared/ui/TemplateDlg.h"

#include "platform/text/Gbk.h"
#include "platform/win/Dc.h"
#include "platform/win/GdiConst.h"
#include "platform/win/Styles.h"
#include "platform/win/SysMetrics.h"

#include <QImageReader>

#include <algorithm>
#include <cstdint>
#include <cstring>

CTemplateDlg::CTemplateDlg() : m_crBack(GetSysColor(COLOR_BTNFACE))
{
    // The bytes after the fields written below stay zero, which a dialog template reads as no
    // menu, the standard dialog class and an empty title.
    std::memset(m_template, 0, sizeof m_template);
    // Little-endian fields as the template format lays them out.
    auto put32 = [this](size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            m_template[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    auto put16 = [this](size_t at, std::uint16_t v) {
        m_template[at] = static_cast<unsigned char>(v);
        m_template[at + 1] = static_cast<unsigned char>(v >> 8);
    };
    put32(0, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
    put32(4, WS_EX_DLGMODALFRAME);
    put16(8, 0);   // controls
    put16(10, 0);  // x
    put16(12, 0);  // y
    // Width and height, in dialog units rather than pixels.
    put16(14, 280);
    put16(16, 160);
}

CTemplateDlg::~CTemplateDlg()
{
    m_bmpBack.DeleteObject();
}

BOOL CTemplateDlg::InitModalIndirect(CWnd* pParent)
{
    return CDialog::InitModalIndirect(m_template, pParent, kTemplateSize);
}

void CTemplateDlg::AddTemplateStyle(DWORD style)
{
    // Uses the same low-byte-first order as the constructor. Bits are only added, so a style
    // already in the template cannot be removed here.
    for (int i = 0; i < 4; ++i)
        m_template[i] |= static_cast<unsigned char>(style >> (8 * i));
}

BOOL CTemplateDlg::SetSize(int width, int height)
{
    if (!GetSafeHwnd())
        return FALSE;
    // The size is that of the whole window, frame and caption included.
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

CRect CTemplateDlg::GetContentMargins() const
{
    CRect margins(7, 7, 7, 7);
    // Turns 7 dialog units on each side into pixels for the dialog's font.
    MapDialogRect(&margins);
    return margins;
}

void CTemplateDlg::EnsureClientSize(int cx, int cy)
{
    if (!GetSafeHwnd())
        return;
    CRect client, window;
    GetClientRect(&client);
    GetWindowRect(&window);
    // Only growth counts: a client width of 400 with 501 wanted gives 101, and one of 600 gives 0.
    // Adding the difference to the window rectangle keeps the frame's share unchanged.
    const int dx = std::max(0, cx - client.Width());
    const int dy = std::max(0, cy - client.Height());
    if (dx == 0 && dy == 0)
        return;
    // Around its centre, so a dialog centred on its owner stays so; but never past the work
    // area, where its title bar and buttons could not be reached. A form taller than that
    // is laid out beyond the client area (a scrolling form scrolls to it).
    CRect grown(window.left - dx / 2, window.top - dy / 2, window.right - dx / 2 + dx, window.bottom - dy / 2 + dy);
    RECT work {};
    // If the work area cannot be read or is empty, the grown rectangle is used as it is.
    if (SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0) && work.right > work.left && work.bottom > work.top) {
        // The limit is the larger of the present window and the work area, so a window already
        // wider than the work area is not shrunk.
        const int width = std::min<int>(grown.Width(), std::max<int>(window.Width(), work.right - work.left));
        const int height = std::min<int>(grown.Height(), std::max<int>(window.Height(), work.bottom - work.top));
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires; a window wider than the work area then starts at its left edge.
        const int left = std::clamp<int>(grown.left, work.left, std::max<int>(work.left, work.right - width));
        const int top = std::clamp<int>(grown.top, work.top, std::max<int>(work.top, work.bottom - height));
        grown = CRect(left, top, left + width, top + height);
    }
    SetWindowPos(nullptr, grown.left, grown.top, grown.Width(), grown.Height(), SWP_NOZORDER);
}

int CTemplateDlg::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Read again at creation, so a colour set earlier is replaced here.
    m_crBack = GetSysColor(COLOR_BTNFACE);
    if (!m_strPicturePath.empty()) {
        // A bitmap file only, whatever its name, at its own size.
        QImageReader reader(QString::fromStdString(text::NativePath(m_strPicturePath)), "BMP");
        // Keeps the reader to the BMP format named above instead of guessing from the content.
        reader.setDecideFormatFromContent(false);
        const QImage image = reader.read();
        // An unreadable picture leaves the bitmap empty, and OnEraseBkgnd then falls back to the
        // plain colour.
        if (!image.isNull())
            m_bmpBack.Attach(CreateBitmapFromImage(image));
    }
    return 0;
}

BOOL CTemplateDlg::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    if (!m_bmpBack.IsEmpty()) {
        CDC mem;
        mem.CreateCompatibleDC(pDC);
        CBitmap* old = mem.SelectObject(&m_bmpBack);
        BITMAP bm{};
        m_bmpBack.GetBitmap(&bm);
        // Stretches the whole bitmap over the client area, so its proportions follow the dialog's.
        pDC->StretchBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
        // The old bitmap goes back in before mem is destroyed, so m_bmpBack is free to be selected
        // at the next erase.
        mem.SelectObject(old);
        return TRUE;
    }
    pDC->FillSolidRect(&rc, m_crBack);
    return TRUE;
}
