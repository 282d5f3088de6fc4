// The scroll helper on a real window with scroll bars.
#include "shared/ui/ScrollHelper.h"
#include "platform/win/SysMetrics.h"
#include "platform/win/Wnd.h"

#include <gtest/gtest.h>

namespace {

// A panel that forwards its scroll messages, with one child that shows how far the
// contents moved.
class Panel : public CWnd
{
public:
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override { m_scroll.OnVScroll(code, pos, bar); }
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override { m_scroll.OnHScroll(code, pos, bar); }
    void OnSize(UINT type, int cx, int cy) override { m_scroll.OnSize(type, cx, cy); }
    CScrollHelper m_scroll;
};

} // namespace

TEST(ScrollHelper, ScrollsTheContentsWithinTheDisplaySize)
{
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 400), nullptr, 0));
    Panel panel;
    ASSERT_TRUE(panel.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, CRect(0, 0, 300, 200), &top, 1));
    CWnd content;
    ASSERT_TRUE(content.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &panel, 2));
    panel.m_scroll.AttachWnd(&panel);
    panel.m_scroll.SetDisplaySize(300, 1000);

    const CSize page = panel.m_scroll.GetPageSize();
    CRect client;
    panel.GetClientRect(&client);
    EXPECT_EQ(page.cy, 200); // the extent without the horizontal bar
    EXPECT_EQ(page.cx, 0);   // the width fits
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    panel.GetScrollInfo(SB_VERT, &si, SIF_ALL);
    EXPECT_EQ(si.nMax, 999);
    EXPECT_EQ(si.nPos, 0);

    auto contentTop = [&] {
        CRect rc;
        content.GetWindowRect(&rc);
        panel.ScreenToClient(&rc);
        return rc.top;
    };
    panel.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(panel.m_scroll.GetScrollPos().cy, 60);
    EXPECT_EQ(panel.GetScrollPos(SB_VERT), 60);
    EXPECT_EQ(contentTop(), -60);
    panel.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(panel.m_scroll.GetScrollPos().cy, 260);
    EXPECT_EQ(contentTop(), -260);
    for (int i = 0; i < 20; ++i)
        panel.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(panel.m_scroll.GetScrollPos().cy, 800); // display - page
    panel.SendMessage(WM_VSCROLL, SB_TOP);           // codes from SB_TOP on do nothing
    EXPECT_EQ(panel.m_scroll.GetScrollPos().cy, 800);

    // The wheel: one notch of 3 lines is one line step up.
    win::SetWheelScrollLinesForTesting(3);
    EXPECT_TRUE(panel.m_scroll.OnMouseWheel(0, 120, CPoint()));
    EXPECT_EQ(panel.m_scroll.GetScrollPos().cy, 740);
    win::SetWheelScrollLinesForTesting(9);
    EXPECT_TRUE(panel.m_scroll.OnMouseWheel(0, 120, CPoint()));
    EXPECT_EQ(panel.m_scroll.GetScrollPos().cy, 560);
    win::SetWheelScrollLinesForTesting(3);

    // A display smaller than the window: positions back to 0 and the contents with them.
    panel.m_scroll.SetDisplaySize(100, 100);
    EXPECT_EQ(panel.m_scroll.GetScrollPos().cy, 0);
    EXPECT_EQ(panel.m_scroll.GetPageSize().cy, 0);
    EXPECT_EQ(contentTop(), 0);
    EXPECT_FALSE(panel.m_scroll.OnMouseWheel(0, -120, CPoint()));
}

TEST(ScrollHelper, WithoutAWindowNothingHappens)
{
    CScrollHelper helper;
    helper.SetDisplaySize(100, 100);
    helper.OnVScroll(SB_LINEDOWN, 0, nullptr);
    EXPECT_EQ(helper.GetScrollPos().cy, 0);
    EXPECT_FALSE(helper.OnMouseWheel(0, 120, CPoint()));
}
