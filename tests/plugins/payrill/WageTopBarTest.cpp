// The wage sheet's top bar as a person sees it: each month arrow shows its whole picture,
// and the caption "所得期间:" stands level with the button captions beside it.
#include "plugins/payrill/PayrillView.h"
#include "shared/ui/LabelCtrl.h"
#include "tests/plugins/payrill/WageTest.h"

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

QImage Grab(CWnd* wnd)
{
    return wnd->GetSafeHwnd()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether every coloured pixel of the picture shows unchanged somewhere in the image (white
// is transparent, and greys take the desktop's colours).
bool ShowsWhole(const QImage& image, const QImage& picture)
{
    auto drawn = [](QRgb c) {
        const int r = qRed(c), g = qGreen(c), b = qBlue(c);
        return qAlpha(c) == 255 && !(r == g && g == b);
    };
    for (int oy = 0; oy + picture.height() <= image.height(); ++oy)
        for (int ox = 0; ox + picture.width() <= image.width(); ++ox) {
            bool all = true;
            for (int y = 0; all && y < picture.height(); ++y)
                for (int x = 0; all && x < picture.width(); ++x) {
                    QRgb p = picture.pixel(x, y);
                    if (drawn(p) && (image.pixel(ox + x, oy + y) & 0xFFFFFF) != (p & 0xFFFFFF))
                        all = false;
                }
            if (all)
                return true;
        }
    return false;
}

// The middle of the rows holding ink (pixels unlike the corner) between columns x0 and x1.
std::optional<double> InkMiddle(const QImage& image, int x0, int x1)
{
    const QRgb back = image.pixel(image.width() - 1, 0);
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = x0; x < x1; ++x)
            if (image.pixel(x, y) != back) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
    if (top < 0)
        return std::nullopt;
    return (top + bottom) / 2.0;
}

} // namespace

TEST_F(WageTest, TheTopBarShowsWholeArrowsAndALevelCaption)
{
    const std::string images = std::string(std::getenv("BRINDO_SOURCE_DIR")) + "/resources/app/images";
    std::filesystem::copy(images, m_dir.File("images"));
    auto sheet = Open<CPayrillView>();
    CLayoutCtrl& bar = sheet->GetToolbar();
    QCoreApplication::processEvents();
    if (const char* dir = std::getenv("BRINDO_SHOTS"))
        bar.GetSafeHwnd()->grab().save(QString::fromLocal8Bit(dir) + "/wage-top-bar.png");

    const struct
    {
        UINT id;
        const char* picture;
    } arrows[] = { { CPayrillView::ID_PREV_MONTH, "prev.gif" }, { CPayrillView::ID_NEXT_MONTH, "next.gif" } };
    for (const auto& a : arrows) {
        QImage picture
            = QImage(QString::fromStdString(images + "/" + a.picture)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(picture.isNull()) << a.picture;
        EXPECT_TRUE(ShowsWhole(Grab(bar.GetDlgItem(int(a.id))), picture)) << a.picture;
    }

    CLabelCtrl* label = nullptr;
    for (QWidget* w : bar.GetSafeHwnd()->findChildren<QWidget*>())
        if (auto* l = dynamic_cast<CLabelCtrl*>(CWnd::FromHandle(w)); l && l->GetWindowText() == "所得期间:")
            label = l;
    ASSERT_NE(label, nullptr);
    CWnd* add = bar.GetDlgItem(CPayrillView::ID_WAGE_ADD);
    QImage labelImage = Grab(label);
    QImage addImage = Grab(add);
    // The caption of 添加 is right of its 16-pixel picture.
    std::optional<double> labelMiddle = InkMiddle(labelImage, 0, labelImage.width());
    std::optional<double> addMiddle = InkMiddle(addImage, 20, addImage.width());
    ASSERT_TRUE(labelMiddle && addMiddle);
    const int labelTop = label->GetSafeHwnd()->mapTo(bar.GetSafeHwnd(), QPoint(0, 0)).y();
    const int addTop = add->GetSafeHwnd()->mapTo(bar.GetSafeHwnd(), QPoint(0, 0)).y();
    // Within two pixels: the glyphs of the two captions differ in their ink.
    EXPECT_LE(std::abs(labelTop + *labelMiddle - (addTop + *addMiddle)), 2.0)
        << "label ink middle " << labelTop + *labelMiddle << ", button caption " << addTop + *addMiddle
        << " (label " << labelTop << "+" << labelImage.height() << ", button " << addTop << "+"
        << addImage.height() << ")";
    EXPECT_TRUE(m_messages.empty());
}
