/*
 * Opens links and starts programs, refusing input that fails a check of its form before a hook or
 * Qt sees it.
 */
#include "platform/win/Shell.h"

#include "platform/text/Gbk.h"
#include "platform/win/Hooks.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include <cstdio>

bool win::IsOpenableUrl(std::string_view url)
{
    // Spaces, control characters and DEL are refused; bytes from 0x80 up pass.
    for (unsigned char c : url)
        if (c < 0x21 || c == 0x7F)
            return false;
    std::string lower;
    for (char c : url.substr(0, 8))
        lower += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    auto starts = [&](std::string_view p) { return lower.compare(0, p.size(), p) == 0; };
    if (starts("http://") || starts("https://"))
        return url.size() > (starts("https://") ? 8u : 7u);
    return starts("mailto:") && url.size() > 7;
}

bool win::OpenUrl(std::string_view url)
{
    if (!IsOpenableUrl(url))
        return false;
    std::string copy(url);
    // A hook comes before the headless test, so it also answers links in a headless run.
    if (GetHooks().openUrl)
        return GetHooks().openUrl(copy);
    if (IsHeadless()) {
        std::fprintf(stderr, "unanswered link: %s\n", text::ToUtf8Lenient(copy).c_str());
        return false;
    }
    QUrl q = QUrl::fromUserInput(text::ToQString(copy));
    if (!q.isValid())
        return false;
    return QDesktopServices::openUrl(q);
}

bool win::StartProcess(const std::string& program, const std::vector<std::string>& args)
{
    // Only absolute paths are accepted, so no PATH search takes place.
    if (program.empty() || program[0] != '/')
        return false;
    if (GetHooks().startProcess)
        return GetHooks().startProcess(program, args);
    QStringList list;
    for (const std::string& a : args)
        list << QString::fromUtf8(a.data(), qsizetype(a.size()));
    return QProcess::startDetached(QString::fromUtf8(program.data(), qsizetype(program.size())), list);
}

INT_PTR ShellExecuteOpenUrl(std::string_view url)
{
    if (!win::IsOpenableUrl(url))
        return SE_ERR_ACCESSDENIED;
    // ShellExecute reports success as a value above 32, and 42 is one such.
    return win::OpenUrl(url) ? 42 : SE_ERR_NOASSOC;
}
