// Message boxes as a person sees them: the icon the style asks for and long texts wrapped
// inside a box that fits the screen. A picture is left in BRINDO_SHOTS when set.
#include "platform/win/Hooks.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Styles.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

std::unique_ptr<QMessageBox> Build(const std::string& text, UINT type)
{
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    win::MessageBoxRequest request { nullptr, text, "Brindo", type };
    return win::BuildMessageBox(nullptr, request, buttons);
}

} // namespace

TEST(MessageBox, ShowsTheIconItsStyleAsksFor)
{
    struct Case
    {
        UINT type;
        QMessageBox::Icon icon;
    } cases[] = {
        { MB_OK, QMessageBox::NoIcon },
        { MB_OK | MB_ICONERROR, QMessageBox::Critical },
        { MB_OKCANCEL | MB_ICONWARNING, QMessageBox::Warning },
        { MB_OK | MB_ICONINFORMATION, QMessageBox::Information },
        { MB_YESNO | MB_ICONQUESTION, QMessageBox::Question },
    };
    for (const Case& c : cases) {
        auto box = Build("客户名称不能为空", c.type);
        EXPECT_EQ(box->icon(), c.icon) << c.type;
        EXPECT_EQ(box->iconPixmap().isNull(), c.icon == QMessageBox::NoIcon) << c.type;
    }

    // The class library's box takes the warning icon, or the question icon for yes or no.
    std::vector<UINT> seen;
    win::ScopedHooks hooks;
    hooks->messageBox = [&](const win::MessageBoxRequest& r) {
        seen.push_back(r.type);
        return IDOK;
    };
    AfxMessageBox("a");
    AfxMessageBox("b", MB_YESNO);
    AfxMessageBox("c", MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(seen, (std::vector<UINT> { MB_ICONEXCLAMATION, MB_YESNO | MB_ICONQUESTION, MB_ICONINFORMATION }));
}

TEST(MessageBox, LongTextsWrapInsideABoxThatFitsTheScreen)
{
    const int screenWidth = QApplication::primaryScreen()->availableGeometry().width();
    std::string statement = "select KeyId,CustomerName,Contact,Handler,Phone,Mobile,Fax,FDLevel from CustomerData"
                            " where IsProvider<1 and classpath like '/华东/上海/%' escape '\\' order by LastTime desc";
    std::string sentence;
    for (int i = 0; i < 30; ++i)
        sentence += "数据库正被其他用户使用（已锁定），请稍后再试。";
    const std::string cases[] = {
        statement + "\r\n" + sentence + " (database is locked)",
        "/home/user/" + std::string(400, 'x') + "/brindo.mdb",
    };
    int shot = 0;
    for (const std::string& text : cases) {
        auto box = Build(text, MB_OK | MB_ICONERROR);
        box->show();
        QApplication::processEvents();
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_LE(box->width(), screenWidth) << text;
        EXPECT_GT(label->height(), 2 * label->fontMetrics().lineSpacing()) << "wrapped: " << text;
        // Every line of the text, wrapped at the label's width, fits the label.
        QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 100000), Qt::TextWordWrap,
                                                         label->text());
        EXPECT_LE(needed.width(), label->width()) << text;
        EXPECT_LE(needed.height(), label->height()) << text;
        if (const char* dir = std::getenv("BRINDO_SHOTS"))
            box->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/messagebox-%1.png").arg(++shot));
        box->hide();
    }
}

TEST(MessageBox, AShortTextStillShowsTheWholeCaption)
{
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    win::MessageBoxRequest request { nullptr, "密码错误", "业务跟踪管理系统", MB_OK };
    auto box = win::BuildMessageBox(nullptr, request, buttons);
    box->show();
    QApplication::processEvents();
    // The title bar also carries the window's icon and its three buttons.
    const int title = box->fontMetrics().horizontalAdvance(box->windowTitle());
    EXPECT_GE(box->width(), title + 100) << box->width();
}
