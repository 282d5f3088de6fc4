/*
 * Paints a column of folder headers with the open folder's items between them, and turns mouse
 * input into commands and folder changes. The layout comes from a CSmallBarGeometry filled from
 * the current fields, so painting and hit testing agree. A press takes the capture and lives in
 * m_press until the button is released, the capture is lost or scrolling reaches its end; EndPress
 * then clears it. Painting also records which scroll buttons are shown, and hit testing relies on
 * that record. A folder must be added before its items, and pictures are set on the open folder.
 */
#include "shell/SmallBarCtrl.h"

#include "platform/win/Cursor.h"
#include "platform/win/Dc.h"
#include "platform/win/Font.h"
#include "platform/win/GdiConst.h"
#include "platform/win/ImageFile.h"
#include "platform/win/Pen.h"
#include "platform/win/SysMetrics.h"

#include <QThread>
#include <QWidget>

namespace {

constexpr UINT_PTR kHoverTimer = 1;
constexpr UINT_PTR kScrollTimer = 2;
// A COLORREF holds blue in its high byte, so this is red B5, green DF, blue 12: a yellow-green.
constexpr COLORREF kSelectedFill = 0x12DFB5;
// Compared with a picture's colour after it has been flattened onto white; see ItemImage.
constexpr COLORREF kPictureKey = 0xC0C0C0;
// The code in the WM_NOTIFY header that SetActiveFolder sends; receivers compare against this
// value.
constexpr UINT kFolderChanged = 5;

CRect ToRect(const BarRect& r)
{
    return CRect(r.left, r.top, r.right, r.bottom);
}

} // namespace

CSmallBarCtrl::CSmallBarCtrl()
    : m_crBack(GetSysColor(COLOR_BACKGROUND))
    , m_crText(GetSysColor(COLOR_WINDOW))
    , m_crFace(GetSysColor(COLOR_3DFACE))
    , m_crLine(GetSysColor(COLOR_BACKGROUND))
    , m_crHighlight(GetSysColor(COLOR_3DHILIGHT))
    , m_crDarkShadow(GetSysColor(COLOR_3DDKSHADOW))
    , m_hHandCursor(LoadCursor(nullptr, IDC_HAND))
{
}

CSmallBarCtrl::~CSmallBarCtrl() = default;

// WS_CHILD is added whatever the caller passes, and the static edge is an extended style, which is
// why CreateEx is used.
BOOL CSmallBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(WS_EX_STATICEDGE, nullptr, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

int CSmallBarCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    return CWnd::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}

// Returns the new folder's index, which InsertItem expects. Nothing is repainted here, so a bar
// already on screen shows the folder at its next paint.
int CSmallBarCtrl::AddFolder(const char* caption, DWORD data)
{
    auto folder = std::make_unique<CSmallBarFolder>();
    folder->m_strCaption = caption ? caption : "";
    folder->m_dwData = data;
    m_folders.push_back(std::move(folder));
    return int(m_folders.size()) - 1;
}

// The picture number is ignored; pictures are named by path through SetItemImage. Returns the
// position used, or -1 for an unknown folder.
int CSmallBarCtrl::InsertItem(int folder, int index, const char* caption, int, UINT command)
{
    if (folder < 0 || folder >= GetFolderCount())
        return -1;
    auto& items = m_folders[size_t(folder)]->m_items;
    auto item = std::make_unique<CSmallBarItem>();
    item->m_strCaption = caption ? caption : "";
    item->m_nCommand = command;
    // An index outside the list appends: with 3 items, both -1 and 7 become 3.
    if (index < 0 || index > int(items.size()))
        index = int(items.size());
    items.insert(items.begin() + index, std::move(item));
    return index;
}

int CSmallBarCtrl::SetItemImage(int index, const char* path)
{
    // The index counts within the open folder, so a caller filling several folders has to open
    // each one before naming its pictures.
    if (m_nActiveFolder < 0 || m_nActiveFolder >= GetFolderCount())
        return -1;
    auto& items = m_folders[size_t(m_nActiveFolder)]->m_items;
    if (index < 0 || index >= int(items.size()))
        return -1;
    items[size_t(index)]->m_strImage = path ? path : "";
    return index;
}

// Looks the path up in m_pictures and decodes it on a miss. The returned reference stays valid
// while more pictures are added, since a std::map does not move its elements.
const QImage& CSmallBarCtrl::ItemImage(const CSmallBarItem& item)
{
    static const QImage none;
    if (item.m_strImage.empty())
        return none;
    auto found = m_pictures.find(item.m_strImage);
    if (found != m_pictures.end())
        return found->second;
    QImage image = win::LoadImageFromGbkPath(item.m_strImage);
    if (!image.isNull()) {
        // Rendered on white, then the key colour becomes see-through.
        QImage flat(image.size(), QImage::Format_ARGB32);
        flat.fill(Qt::white);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                const int a = c.alpha();
                // Blends each channel over white by its alpha: black at alpha 128 gives 255 * 127
                // / 255 = 127.
                const int r = (c.red() * a + 255 * (255 - a)) / 255;
                const int gr = (c.green() * a + 255 * (255 - a)) / 255;
                const int b = (c.blue() * a + 255 * (255 - a)) / 255;
                // The key is tested on the blended colour and must match exactly; every other
                // pixel becomes fully opaque.
                const bool key = RGB(r, gr, b) == kPictureKey;
                flat.setPixelColor(x, y, QColor(r, gr, b, key ? 0 : 255));
            }
        image = flat;
    }
    // A file that does not decode is stored too, as a null image, so later paints do not try to
    // read it again.
    return m_pictures.emplace(item.m_strImage, image).first->second;
}

void CSmallBarCtrl::SetTextColor(COLORREF color)
{
    m_crText = color;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

// Builds a fresh snapshot on each call, so changes to the public size fields take effect without
// any update step.
CSmallBarGeometry CSmallBarCtrl::Geometry() const
{
    CSmallBarGeometry g;
    CRect client;
    if (GetSafeHwnd())
        GetClientRect(&client);
    g.m_client = { client.left, client.top, client.right, client.bottom };
    g.m_nFolders = GetFolderCount();
    g.m_nActive = m_nActiveFolder;
    // Zero while no folder has been added, because the active index starts at 0 and would point
    // past the empty list.
    g.m_nItems = m_nActiveFolder < GetFolderCount() ? int(m_folders[size_t(m_nActiveFolder)]->m_items.size()) : 0;
    g.m_nFirstVisible = m_nFirstVisible;
    g.m_nHeaderHeight = m_nHeaderHeight;
    g.m_nIconWidth = m_nIconWidth;
    g.m_nIconHeight = m_nIconHeight;
    g.m_nItemSpacing = m_nItemSpacing;
    g.m_nLeftMargin = m_nLeftMargin;
    g.m_nTopMargin = m_nTopMargin;
    g.m_nButtonSize = GetSystemMetrics(SM_CXVSCROLL);
    // These flags are those of the last recorded painting, not worked out here; DrawBar refreshes
    // them and OnSize clears them.
    g.m_bUpShown = m_bUpShown;
    g.m_bDownShown = m_bDownShown;
    return g;
}

int CSmallBarCtrl::HitTest(CPoint point, int* pIndex) const
{
    int index = -1;
    const int hit = Geometry().HitTest(point.x, point.y, index);
    if (pIndex)
        *pIndex = index;
    return hit;
}

// The owner, when set, takes commands and notifications in place of the parent. The result can be
// null, so callers test it.
CWnd* CSmallBarCtrl::Receiver() const
{
    return m_pOwner ? m_pOwner : GetParent();
}

// ---- painting

void CSmallBarCtrl::DrawHeader(CDC& dc, const BarRect& br, const char* caption, bool pressed)
{
    CRect r = ToRect(br);
    // The top pixel row is a separating line; the raised or sunken frame starts one row below it.
    dc.FillSolidRect(r.left, r.top, r.Width(), 1, m_crLine);
    CRect frame(r.left, r.top + 1, r.right, r.bottom);
    // Pressed, the dark colour moves to the top and left edges and a second inner frame is added,
    // so the header looks sunken.
    if (pressed) {
        dc.FillSolidRect(r.left + 1, r.top, r.Width() - 1, 1, m_crLine);
        dc.Draw3dRect(&frame, m_crDarkShadow, m_crHighlight);
        frame.DeflateRect(1, 1);
        dc.Draw3dRect(&frame, m_crLine, m_crFace);
    } else {
        dc.Draw3dRect(&frame, m_crHighlight, m_crLine);
    }
    frame.DeflateRect(1, 1);
    dc.FillSolidRect(&frame, m_crFace);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(0x000000);
    CFont* pOld = dc.SelectObject(CFont::GetDefaultGuiFont());
    dc.DrawText(caption, &frame, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The device context is shared by the whole painting, so the earlier font goes back in.
    dc.SelectObject(pOld);
}

void CSmallBarCtrl::DrawScrollButton(CDC& dc, const BarRect& br, bool up, bool pushed)
{
    CRect r = ToRect(br);
    dc.FillSolidRect(&r, m_crFace);
    if (pushed)
        dc.Draw3dRect(&r, m_crLine, m_crHighlight);
    else
        dc.Draw3dRect(&r, m_crHighlight, m_crDarkShadow);
    // A pushed button moves its arrow one pixel right and down. For a 16-pixel button s is 4, so
    // an unpushed up arrow has its base at x 4 to 12, y 10, and its tip at 8, 5.
    const int cx = r.left + r.Width() / 2 + (pushed ? 1 : 0);
    const int cy = r.top + r.Height() / 2 + (pushed ? 1 : 0);
    const int s = std::max(2, r.Width() / 4);
    POINT pts[3];
    if (up) {
        pts[0] = { cx - s, cy + s / 2 };
        pts[1] = { cx + s, cy + s / 2 };
        pts[2] = { cx, cy - s / 2 - 1 };
    } else {
        pts[0] = { cx - s, cy - s / 2 };
        pts[1] = { cx + s, cy - s / 2 };
        pts[2] = { cx, cy + s / 2 + 1 };
    }
    CBrush brush(0x000000);
    CBrush* pOldBrush = dc.SelectObject(&brush);
    dc.Polygon(pts, 3);
    // The brush is local, so it must leave the device context before it is destroyed.
    dc.SelectObject(pOldBrush);
}

// Works on a copy of the geometry, so a folder other than the current one can be drawn without
// touching the bar's state. The recordButtons argument decides whether the scroll flags are stored
// for later hit tests.
void CSmallBarCtrl::DrawBar(CDC& dc, const CSmallBarGeometry& gIn, int active, bool recordButtons)
{
    CSmallBarGeometry g = gIn;
    g.m_nActive = active;
    g.m_nItems = active < GetFolderCount() ? int(m_folders[size_t(active)]->m_items.size()) : 0;
    // The scroll position belongs to the current folder; any other is drawn from its first item.
    if (active != m_nActiveFolder)
        g.m_nFirstVisible = 0;
    g.UpdateScrollButtons();
    if (recordButtons) {
        m_bUpShown = g.m_bUpShown;
        m_bDownShown = g.m_bDownShown;
    }

    const BarRect area = g.ItemArea();
    const CRect areaRect = ToRect(area);
    dc.FillSolidRect(&areaRect, m_crBack);
    for (int f = 0; f < GetFolderCount(); ++f)
        DrawHeader(dc, g.HeaderRect(f), m_folders[size_t(f)]->m_strCaption.c_str(),
                   m_press == Press::Folder && m_nPressIndex == f && m_bPressInside && active == m_nActiveFolder);
    // With no folders there is no item list to index; the background is already filled.
    if (active >= GetFolderCount())
        return;

    dc.SaveDC();
    // Items may run past the item area at the bottom; the clip keeps them off the headers below.
    dc.IntersectClipRect(area.left, area.top, area.right, area.bottom);
    const auto& items = m_folders[size_t(active)]->m_items;
    CFont* pOldFont = dc.SelectObject(CFont::GetDefaultGuiFont());
    dc.SetBkMode(TRANSPARENT);
    // Selection belongs to the current folder, so the same index in another folder must not be
    // highlighted.
    const bool current = active == m_nActiveFolder;
    for (int i = g.m_nFirstVisible; i < int(items.size()); ++i) {
        const BarRect ir = g.ItemRect(i);
        // Items are laid out downwards, so the first one starting below the area ends the loop.
        if (ir.top >= area.bottom)
            break;
        const bool selected = current && i == m_nSelected;
        if (selected) {
            CBrush fill(kSelectedFill);
            CBrush* pOldBrush = dc.SelectObject(&fill);
            // Reaches 3 pixels above and below the item: with 16-pixel icons the box is 22 high,
            // inside the 26-pixel pitch.
            dc.Rectangle(ir.left - 1, ir.top - 3, ir.right, ir.bottom + 3);
            dc.SelectObject(pOldBrush);
        }
        const BarRect pic = g.PictureRect(i);
        const QImage& image = ItemImage(*items[size_t(i)]);
        if (!image.isNull()) {
            const int h = std::min(image.height(), m_nIconHeight);
            // Centres a low picture in the icon's height: 12 pixels in 16 starts 2 down. Larger
            // pictures are limited to the icon size.
            const int y = pic.top + (m_nIconHeight - h) / 2;
            dc.DrawImage(pic.left + 1, y, image, std::min(image.width(), m_nIconWidth), h);
        }
        dc.SetTextColor(m_crText);
        dc.TextOut(ir.left + m_nIconWidth + m_nLabelOffset, ir.top, items[size_t(i)]->m_strCaption);
        if (selected) {
            CRect frame(pic.left - 1, pic.top - 1, pic.right + 1, pic.bottom + 1);
            dc.Draw3dRect(&frame, m_crDarkShadow, m_crFace);
        }
    }
    dc.SelectObject(pOldFont);
    // The buttons cover the items under them.
    if (g.m_bUpShown)
        DrawScrollButton(dc, g.UpButtonRect(), true, m_bUpPressed);
    if (g.m_bDownShown)
        DrawScrollButton(dc, g.DownButtonRect(), false, m_bDownPressed);
    dc.RestoreDC(-1);
}

// Draws the bar for one folder into a new image; the scroll buttons are recorded when that folder
// is the current one.
QImage CSmallBarCtrl::RenderBar(int active)
{
    CRect client;
    GetClientRect(&client);
    // A QImage of zero width or height is null and cannot be painted on, so a collapsed bar still
    // gets one pixel.
    QImage image(std::max(1, client.Width()), std::max(1, client.Height()), QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.AttachDevice(&image);
    DrawBar(dc, Geometry(), active, active == m_nActiveFolder);
    dc.DeleteDC();
    return image;
}

BOOL CSmallBarCtrl::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased, because OnPaint covers the client area with a complete
    // picture.
    return TRUE;
}

void CSmallBarCtrl::OnPaint()
{
    CPaintDC dc(this);
    // One off-screen picture per paint, copied in one go, so the bar never flickers.
    const QImage image = m_slide.isNull() ? RenderBar(m_nActiveFolder) : m_slide;
    dc.DrawImage(0, 0, image);
    const CSmallBarGeometry g = Geometry();
    // Hover marks are left out during a slide, since the frame's headers and items are not where
    // Geometry puts them.
    if (m_slide.isNull() && m_nHoverFolder >= 0 && m_nHoverFolder < GetFolderCount()) {
        CRect r = ToRect(g.HeaderRect(m_nHoverFolder));
        dc.FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, m_crDarkShadow);
        dc.FillSolidRect(r.right - 1, r.top + 1, 1, r.Height() - 1, m_crDarkShadow);
        dc.FillSolidRect(r.left + 1, r.bottom - 2, r.Width() - 2, 1, m_crLine);
        dc.FillSolidRect(r.right - 2, r.top + 2, 1, r.Height() - 3, m_crLine);
    }
    if (m_slide.isNull() && m_nHoverItem >= 0) {
        CRect r = ToRect(g.ItemRect(m_nHoverItem));
        // Five pixels above and below make a 16-pixel item 26 high, equal to the default pitch, so
        // the frame fills half of each gap.
        r.InflateRect(1, 5);
        const bool pressed = m_press == Press::Item && m_nPressIndex == m_nHoverItem && m_bPressInside;
        dc.Draw3dRect(&r, pressed ? m_crDarkShadow : m_crFace, pressed ? m_crFace : m_crDarkShadow);
    }
}

// ---- folders

void CSmallBarCtrl::Animate(int from, int to)
{
    const QImage before = RenderBar(from);
    const int savedFirst = m_nFirstVisible;
    const int savedActive = m_nActiveFolder;
    // The bar's state is switched for this one rendering and put back below, so it is drawn as the
    // current folder, scrolled to the top.
    m_nActiveFolder = to;
    m_nFirstVisible = 0;
    const QImage after = RenderBar(to);
    m_nActiveFolder = savedActive;
    m_nFirstVisible = savedFirst;

    CSmallBarGeometry g = Geometry();
    const int h = m_nHeaderHeight;
    const int n = GetFolderCount();
    const int top = g.m_client.top;
    const int bottom = g.m_client.bottom;
    // The band that moves: from the header after the upper folder to the bottom of the
    // lower folder's item area, one header height per step.
    const int lower = std::max(from, to);
    const int upper = std::min(from, to);
    const int bandTop = top + (upper + 1) * h - 1; // header upper+1 just under the upper header
    const int bandBottom = bottom - (n - lower - 1) * h; // the top of the headers under both
    // With 4 folders, 22-pixel headers and a client from 0 to 400, going from 0 to 2 gives bandTop
    // 21, bandBottom 378 and startY 334.
    const int startY = bottom - (n - upper - 1) * h; // header upper+1 at its place at the bottom
    const bool rising = to > from;
    // Opening a lower folder raises the new picture over the old; opening a higher one lowers the
    // old picture off the new.
    const QImage& moving = rising ? after : before;
    const QImage& still = rising ? before : after;
    // In the same example (334 - 21) / 22 is 14, so 15 frames are shown, y running from 334 to 26.
    // The last frame need not land exactly; the repaint after the slide does.
    const int steps = std::max(0, (startY - bandTop) / h);
    for (int s = 0; s <= steps; ++s) {
        const int y = rising ? startY - s * h : bandTop + s * h;
        if (rising && y < bandTop)
            break;
        QImage frame = still;
        {
            CDC dc;
            dc.AttachDevice(&frame);
            dc.DrawImage(0, std::max(y, bandTop), moving.copy(0, bandTop, moving.width(), bandBottom - bandTop));
            // The device context is detached from the frame before the frame is copied into
            // m_slide.
            dc.DeleteDC();
        }
        m_slide = frame;
        // repaint draws at once; a queued paint would wait until the loop has ended and no step
        // would be seen.
        if (GetSafeHwnd())
            m_hWnd->repaint();
        if (m_nAnimDelay > 0)
            QThread::msleep(static_cast<unsigned long>(m_nAnimDelay));
    }
    // Back to null, or OnPaint would keep showing the last frame.
    m_slide = QImage();
}

void CSmallBarCtrl::SetActiveFolder(int folder)
{
    if (folder < 0 || folder >= GetFolderCount())
        return;
    // A negative delay turns the slide off, while zero runs it without pauses. A hidden or
    // uncreated bar changes folder directly.
    if (folder != m_nActiveFolder && m_nAnimDelay >= 0 && GetSafeHwnd() && IsWindowVisible())
        Animate(m_nActiveFolder, folder);
    // The state is complete before the notification, so a handler that asks for the active folder
    // gets the new one. Calling with the folder already open also resets scroll and selection and
    // notifies.
    m_nActiveFolder = folder;
    m_nFirstVisible = 0;
    m_nSelected = -1;
    m_nHoverItem = -1;
    if (CWnd* pReceiver = Receiver(); pReceiver && GetSafeHwnd()) {
        NMHDR hdr {};
        hdr.hwndFrom = GetSafeHwnd();
        hdr.idFrom = UINT_PTR(GetDlgCtrlID());
        hdr.code = kFolderChanged;
        // SendMessage returns after the handler has run, so the header can live on the stack.
        pReceiver->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), LPARAM(&hdr));
    }
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

// Moves the list by one item; false means the end was reached, which tells OnTimer to stop the
// press.
bool CSmallBarCtrl::ScrollStep(bool up)
{
    CSmallBarGeometry g = Geometry();
    if (up ? !g.CanScrollUp() : !g.CanScrollDown())
        return false;
    m_nFirstVisible += up ? -1 : 1;
    // Another item now lies under the pointer, so the old hover index no longer applies.
    m_nHoverItem = -1;
    Invalidate(FALSE);
    return true;
}

// ---- mouse

void CSmallBarCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    int index = -1;
    const int hit = HitTest(point, &index);
    if (m_press != Press::None) {
        // Under capture: only the pressed part follows the pointer.
        bool inside = false;
        if (m_press == Press::Folder)
            inside = hit == CSmallBarGeometry::HitFolder && index == m_nPressIndex;
        else if (m_press == Press::Up)
            inside = hit == CSmallBarGeometry::HitUpButton;
        else if (m_press == Press::Down)
            inside = hit == CSmallBarGeometry::HitDownButton;
        else
            inside = m_bPressInside; // an item keeps its pressed frame while held
        if (m_press == Press::Up)
            m_bUpPressed = inside;
        if (m_press == Press::Down)
            m_bDownPressed = inside;
        // Repaints when the pointer crosses the edge of the pressed part, not on every move.
        if (inside != m_bPressInside) {
            m_bPressInside = inside;
            Invalidate(FALSE);
        }
        return;
    }
    const int hoverFolder = hit == CSmallBarGeometry::HitFolder ? index : -1;
    const int hoverItem = hit == CSmallBarGeometry::HitItem ? index : -1;
    if (hoverFolder != m_nHoverFolder || hoverItem != m_nHoverItem) {
        m_nHoverFolder = hoverFolder;
        m_nHoverItem = hoverItem;
        Invalidate(FALSE);
    }
    if (hoverFolder >= 0 || hoverItem >= 0)
        SetTimer(kHoverTimer, 100);
    CWnd::OnMouseMove(nFlags, point);
}

void CSmallBarCtrl::OnLButtonDown(UINT, CPoint point)
{
    if (GetFocus() != this)
        SetFocus();
    int index = -1;
    const int hit = HitTest(point, &index);
    switch (hit) {
    case CSmallBarGeometry::HitItem:
        m_press = Press::Item;
        // OnPaint draws the pressed frame on the hovered item, so the hover index is set even if
        // no move came first.
        m_nHoverItem = index;
        break;
    case CSmallBarGeometry::HitFolder:
        m_press = Press::Folder;
        break;
    case CSmallBarGeometry::HitUpButton:
        m_press = Press::Up;
        m_bUpPressed = true;
        // While the button is held, OnTimer repeats the step every 300 ms; the release adds its
        // own step.
        SetTimer(kScrollTimer, 300);
        break;
    case CSmallBarGeometry::HitDownButton:
        m_press = Press::Down;
        m_bDownPressed = true;
        SetTimer(kScrollTimer, 300);
        break;
    default:
        // A press on empty space takes no capture and leaves m_press at None.
        return;
    }
    m_nPressIndex = index;
    m_bPressInside = true;
    SetCapture();
    Invalidate(FALSE);
}

void CSmallBarCtrl::OnLButtonUp(UINT, CPoint point)
{
    if (m_press == Press::None)
        return;
    const Press press = m_press;
    const int pressed = m_nPressIndex;
    int index = -1;
    const int hit = HitTest(point, &index);
    // Ends the press before acting, so a slide started below runs without a pressed header or the
    // capture. The copies above are needed because this call clears the fields.
    EndPress();
    switch (press) {
    case Press::Item:
        if (hit == CSmallBarGeometry::HitItem && index == pressed) {
            m_nSelected = index;
            Invalidate(FALSE);
            const UINT command = m_folders[size_t(m_nActiveFolder)]->m_items[size_t(index)]->m_nCommand;
            // Posted rather than sent, so the command runs after this mouse handler has returned.
            if (CWnd* pReceiver = Receiver())
                pReceiver->PostMessage(WM_COMMAND, WPARAM(command), 0);
        }
        break;
    case Press::Folder:
        if (hit == CSmallBarGeometry::HitFolder && index != m_nActiveFolder)
            SetActiveFolder(index);
        break;
    case Press::Up:
    case Press::Down:
        if ((press == Press::Up && hit == CSmallBarGeometry::HitUpButton) ||
            (press == Press::Down && hit == CSmallBarGeometry::HitDownButton))
            ScrollStep(press == Press::Up);
        break;
    case Press::None:
        break;
    }
}

void CSmallBarCtrl::EndPress()
{
    // Cleared before ReleaseCapture, so the OnCaptureChanged that follows finds no press and does
    // not come back here.
    m_press = Press::None;
    m_nPressIndex = -1;
    m_bPressInside = false;
    m_bUpPressed = m_bDownPressed = false;
    KillTimer(kScrollTimer);
    if (GetCapture() == this)
        ReleaseCapture();
    Invalidate(FALSE);
}

void CSmallBarCtrl::OnCaptureChanged(CWnd* pWnd)
{
    // Capture taken by another window ends the press as a release would, but without running its
    // action.
    if (pWnd != this && m_press != Press::None)
        EndPress();
    CWnd::OnCaptureChanged(pWnd);
}

void CSmallBarCtrl::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kHoverTimer) {
        CPoint pt;
        GetCursorPos(&pt);
        ScreenToClient(&pt);
        CRect client;
        GetClientRect(&client);
        // Polls the real cursor position and stops itself once the pointer is outside the client
        // area.
        if (!client.PtInRect(pt)) {
            m_nHoverFolder = -1;
            m_nHoverItem = -1;
            KillTimer(kHoverTimer);
            Invalidate(FALSE);
        }
        return;
    }
    if (nIDEvent == kScrollTimer) {
        const bool up = m_press == Press::Up;
        // With the pointer off the button m_bPressInside is false and the repeat pauses; moving
        // back resumes it. Reaching the end drops the press, so the later release does nothing.
        if ((m_press == Press::Up || m_press == Press::Down) && m_bPressInside && !ScrollStep(up))
            EndPress();
        return;
    }
    CWnd::OnTimer(nIDEvent);
}

BOOL CSmallBarCtrl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    CPoint pt;
    GetCursorPos(&pt);
    ScreenToClient(&pt);
    int index = -1;
    if (HitTest(pt, &index) == CSmallBarGeometry::HitFolder) {
        SetCursor(m_hHandCursor);
        return TRUE;
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CSmallBarCtrl::OnSize(UINT nType, int cx, int cy)
{
    // Button positions and need depend on the size, so neither button can be hit until the next
    // paint records them again.
    m_bUpShown = m_bDownShown = false;
    CWnd::OnSize(nType, cx, cy);
}
