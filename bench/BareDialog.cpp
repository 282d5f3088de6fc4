// The start-up peer: a bare Qt Widgets program that shows one dialog (a caption, two
// labelled edits and two buttons, about what a login asks for), prints the milliseconds
// from process start to the dialog shown in the line orvane's start-up probe prints, and
// ends. With the argument "chinese" the texts are the login's own Chinese ones, which
// need the CJK fallback fonts looked up as the program's login does.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// Counted the way the program's probe counts: from the kernel's start time of the process.
long long MillisSinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = content.rfind(')');
    if (close == std::string::npos)
        return -1;
    size_t pos = close + 2;
    for (int field = 3; field < 22 && pos != std::string::npos; ++field)
        pos = content.find(' ', pos) + 1;
    const unsigned long long start = std::strtoull(content.c_str() + pos, nullptr, 10);
    timespec boot {};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const long long nowMs = boot.tv_sec * 1000LL + boot.tv_nsec / 1000000;
    return nowMs - static_cast<long long>(start) * 1000 / sysconf(_SC_CLK_TCK);
}

} // namespace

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
    std::printf("login dialog after %lld ms\n", MillisSinceProcessStart());
    std::fflush(stdout);
    return 0;
}
