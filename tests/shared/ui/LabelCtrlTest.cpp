// The label's style bits and its painting.
#include "shared/ui/LabelCtrl.h"
#include "platform/win/GdiConst.h"
#include "platform/win/SysMetrics.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

// Checks how a label turns style bytes into flags and what it draws when rendered. The first test
// uses labels that have no window and reads their members after a series of SetStyle calls or one
// SetFont call. The second creates labels on a white parent, grabs each into an image and compares
// pixels, so colours are judged from the drawn result.
TEST(LabelCtrl, StyleBits)
{
    struct Case { std::vector<BYTE> calls; bool bold, italic, underline, strike, aa, centre, left, right; };
    // Effect bits pile up over the calls of a case, while alignment is worked out anew by each
    // call: {128, 1} ends bold and left because its second byte carries no alignment bit.
    const std::vector<Case> cases = {
        {{}, false, false, false, false, false, false, true, false},
        {{1}, true, false, false, false, false, false, true, false},
        {{1, 0}, true, false, false, false, false, false, true, false}, // flags are never cleared
        {{2 | 4 | 8 | 16}, false, true, true, true, true, false, true, false},
        {{32}, false, false, false, false, false, true, false, false},
        {{128}, false, false, false, false, false, false, false, true},
        {{160}, false, false, false, false, false, true, false, false}, // centre wins
        {{128, 1}, true, false, false, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        CLabelCtrl label;
        for (BYTE b : c.calls)
            label.SetStyle(b);
        EXPECT_EQ(bool(label.m_bBold), c.bold);
        EXPECT_EQ(bool(label.m_bItalic), c.italic);
        EXPECT_EQ(bool(label.m_bUnderline), c.underline);
        EXPECT_EQ(bool(label.m_bStrikeOut), c.strike);
        EXPECT_EQ(bool(label.m_bAntialiased), c.aa);
        EXPECT_EQ(bool(label.m_bCenter), c.centre);
        EXPECT_EQ(bool(label.m_bLeft), c.left);
        EXPECT_EQ(bool(label.m_bRight), c.right);
    }
    CLabelCtrl label;
    EXPECT_EQ(label.m_strFaceName, "宋体");
    EXPECT_EQ(label.m_nHeight, 12);
    // 33 is 32 + 1, so this one call sets centring and bold along with the face, height and
    // colour.
    label.SetFont("隶书", 24, RGB(255, 255, 255), 33);
    EXPECT_EQ(label.m_strFaceName, "隶书");
    EXPECT_EQ(label.m_nHeight, 24);
    EXPECT_EQ(label.m_crText, RGB(255, 255, 255));
    EXPECT_TRUE(label.m_bBold && label.m_bCenter);
}

TEST(LabelCtrl, PaintsItsOwnBackgroundAndText)
{
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 100), nullptr, 0));
    // White differs from the button face expected below, so a label that left its background
    // unpainted would be noticed.
    top.SetClassBackground(RGB(255, 255, 255));
    CLabelCtrl plain;
    ASSERT_TRUE(plain.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &top, 1));
    EXPECT_TRUE(plain.GetStyle() & SS_NOTIFY);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    QImage img = plain.GetSafeHwnd()->grab().toImage();
    EXPECT_EQ(img.pixel(50, 10), qRgb(GetRValue(face), GetGValue(face), GetBValue(face)));

    CLabelCtrl status;
    // COLORREF keeps red in the low byte: 9457929 is 144 * 65536 + 81 * 256 + 9, hence the (9, 81,
    // 144) expected near the right end, past the text.
    status.SetBackColor(9457929);
    status.SetTextColor(RGB(255, 255, 255));
    ASSERT_TRUE(status.Create("共 12 条记录 & 第 1 页", WS_CHILD | WS_VISIBLE, CRect(0, 30, 200, 50), &top, 2));
    img = status.GetSafeHwnd()->grab().toImage();
    EXPECT_EQ(img.pixel(195, 15), qRgb(9, 81, 144));
    int white = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < 60; ++x)
            white += img.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_GT(white, 10);
}
