// The start-up peer: a bare Qt Widgets program that shows one dialog (a caption, two
// labelled edits and two buttons, about what a login asks for), prints the milliseconds
// from process start to the dialog's first paint in the line orvane's start-up probe
// prints, and ends. With the argument "chinese" the texts are the login's own Chinese
// ones, which need the CJK fallback fonts looked up as the program's login does.
#include "platform/win/FirstPaint.h" // Qt only, the probe's own way of timing

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include <cstdio>
#include <string_view>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // UTF-16 literals: narrow ones are compiled to GB18030 here.
    const bool chinese = argc > 1 && std::string_view(argv[1]) == "chinese";
    const auto text = [chinese](QStringView english, QStringView login) {
        return (chinese ? login : english).toString();
    };
    QDialog dialog;
    dialog.setWindowTitle(text(u"Login", u"登录系统"));
    auto* form = new QFormLayout(&dialog);
    form->addRow(text(u"User", u"用户名"), new QLineEdit);
    auto* password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    form->addRow(text(u"Password", u"密码"), password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    dialog.setModal(true);
    dialog.show();
    firstpaint::WhenFirstPainted(&dialog, [] {
        std::printf("login dialog painted after %lld ms\n", firstpaint::MillisSinceProcessStart());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return QApplication::exec();
}
