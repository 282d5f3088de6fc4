// The menu bar's extension button, whose icon the installed style reads only when first
// drawn, looks as Qt's own style draws it when the bar is too narrow for its menus.
#include "platform/win/DeferredStyleIcons.h"

#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A narrow window whose menu bar shows its extension button; the button as drawn.
QImage NarrowMenuBarButton()
{
    QWidget window;
    window.resize(140, 60);
    auto* bar = new QMenuBar(&window);
    for (const char* caption : { "File", "Customers", "Channels", "Purchases", "Help" })
        bar->addMenu(QString::fromLatin1(caption));
    bar->setGeometry(0, 0, 140, bar->sizeHint().height());
    window.show();
    QApplication::processEvents();
    auto* button = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    if (!button || !button->isVisible())
        return {};
    return button->grab().toImage();
}

} // namespace

TEST(DeferredStyleIcons, ExtensionButtonDrawsAsTheStylesOwn)
{
    const QString styleName = QApplication::style()->name();
    const QImage own = NarrowMenuBarButton();
    ASSERT_FALSE(own.isNull()) << "the narrow bar shows its extension button";

    win::InstallDeferredStyleIcons();
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    EXPECT_FALSE(icon.isNull()) << "a button lays out for it before it is drawn";
    const QImage deferred = NarrowMenuBarButton();
    const QImage drawn = icon.pixmap(16).toImage();
    QApplication::setStyle(QStyleFactory::create(styleName)); // the other suites' style again

    EXPECT_EQ(deferred, own);
    EXPECT_EQ(drawn, QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16).toImage());
}
