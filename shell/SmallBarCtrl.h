#pragma once
// The navigation bar of the main frame: a column of folder headers, one open at a time;
// the open folder shows its items, each a small picture with a caption. Releasing the
// mouse over the item it was pressed on posts the item's command to the owner as if it
// came from the menu; another folder's header opens that folder with a short slide.

#include "platform/win/Wnd.h"
#include "shell/SmallBarGeometry.h"

#include <QImage>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CDC;

struct CSmallBarItem
{
    std::string m_strCaption;
    std::string m_strImage; // the picture file, decoded when the item is first drawn
    UINT m_nCommand = 0;
};

struct CSmallBarFolder
{
    std::string m_strCaption;
    DWORD m_dwData = 0;
    std::vector<std::unique_ptr<CSmallBarItem>> m_items;
};

class CSmallBarCtrl : public CWnd
{
public:
    CSmallBarCtrl();
    ~CSmallBarCtrl() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    using CWnd::Create;
    int AddFolder(const char* caption, DWORD data);
    int InsertItem(int folder, int index, const char* caption, int image, UINT command);
    void SetActiveFolder(int folder);
    int GetActiveFolder() const { return m_nActiveFolder; }
    // Names the item's picture; it is read when the bar is first drawn, so a frame built
    // before the login reads no picture (nor loads the image formats) until it paints.
    int SetItemImage(int index, const char* path);
    // The item's picture as drawn: null when it has none or the file does not decode.
    const QImage& ItemImage(const CSmallBarItem& item);
    void SetTextColor(COLORREF color);
    int HitTest(CPoint point, int* pIndex) const;
    void SetOwner(CWnd* pOwner) { m_pOwner = pOwner; }

    int GetFolderCount() const { return int(m_folders.size()); }
    const CSmallBarFolder* GetFolder(int i) const { return m_folders[size_t(i)].get(); }
    int GetSelectedItem() const { return m_nSelected; }
    int GetFirstVisible() const { return m_nFirstVisible; }
    // The geometry of the bar as it stands now.
    CSmallBarGeometry Geometry() const;

    COLORREF m_crBack;
    COLORREF m_crText;
    COLORREF m_crFace;
    COLORREF m_crLine;
    COLORREF m_crHighlight;
    COLORREF m_crDarkShadow;
    int m_nHeaderHeight = 22;
    int m_nIconWidth = 16;
    int m_nIconHeight = 16;
    int m_nLabelOffset = 4;
    int m_nItemSpacing = 10;
    int m_nLeftMargin = 5;
    int m_nTopMargin = 5;
    int m_nAnimDelay = 10;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnCaptureChanged(CWnd* pWnd) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    void OnSize(UINT nType, int cx, int cy) override;

private:
    enum class Press
    {
        None,
        Item,
        Folder,
        Up,
        Down,
    };
    // Draws the whole bar for one open folder (and scroll position) into dc.
    void DrawBar(CDC& dc, const CSmallBarGeometry& g, int active, bool recordButtons);
    void DrawHeader(CDC& dc, const BarRect& r, const char* caption, bool pressed);
    void DrawScrollButton(CDC& dc, const BarRect& r, bool up, bool pushed);
    QImage RenderBar(int active);
    void Animate(int from, int to);
    bool ScrollStep(bool up);
    CWnd* Receiver() const;
    void EndPress();

    std::vector<std::unique_ptr<CSmallBarFolder>> m_folders;
    bool m_bUpShown = false;
    bool m_bDownShown = false;
    bool m_bUpPressed = false;
    bool m_bDownPressed = false;
    int m_nSelected = -1;
    int m_nHoverFolder = -1;
    int m_nFirstVisible = 0;
    int m_nHoverItem = -1;
    int m_nActiveFolder = 0;
    HCURSOR m_hHandCursor = nullptr;
    CWnd* m_pOwner = nullptr;
    Press m_press = Press::None;
    int m_nPressIndex = -1;
    bool m_bPressInside = false;
    QImage m_slide; // the picture shown while a folder slides open
    std::map<std::string, QImage> m_pictures; // by file, decoded once for all its items
};
