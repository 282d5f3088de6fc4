#pragma once
// Panes side by side or stacked, each holding one child window, with a bar between
// neighbours that the user drags. The splitter does not own the pane windows.

#include "shared/ui/SplitterGeometry.h"
#include "platform/win/Wnd.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class CSplitterCtrl : public CWnd
{
public:
    CSplitterCtrl();
    ~CSplitterCtrl() override;

    // orientation 1: panes side by side; anything else: stacked.
    BOOL Create(CWnd* pParent, int orientation, int paneCount, UINT id);
    using CWnd::Create;
    void SetPane(int i, CWnd* pWnd);
    void SetPaneSize(int i, int size);
    void RecalcLayout();
    void PlacePanes();
    CRect GetPaneRect(int i) const;
    virtual void FocusPane(int i);

    int GetPaneCount() const { return m_geometry.Count(); }
    const ui::SplitterGeometry& Geometry() const { return m_geometry; }
    BOOL IsTracking() const { return m_bTracking; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnPaint() override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnCaptureChanged(CWnd* pWnd) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;

private:
    bool Horizontal() const { return m_nOrientation == 1; }
    int Extent() const;
    int Along(CPoint p) const { return Horizontal() ? p.x : p.y; }
    void ShowTracker(bool show);
    void EndTracking();

    int m_nOrientation = 1;
    ui::SplitterGeometry m_geometry;
    std::vector<CWnd*> m_panes;
    BOOL m_bTracking = FALSE;
    int m_nTrackBar = 0;
    int m_nTrackPos = 0;
    int m_nTrackLength = 0;
    int m_nDragOffset = 0;
    HCURSOR m_hSizeCursor = nullptr;
    HCURSOR m_hArrowCursor = nullptr;
    QPointer<QWidget> m_tracker;
};
