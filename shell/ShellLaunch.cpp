/*
 * Checks a web address or a program path before passing it on; an installed hook then takes the
 * call in place of Qt.
 */
#include "shell/ShellLaunch.h"

#include "platform/text/Gbk.h"
#include "platform/win/Hooks.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <QUrl>

bool OpenWebAddress(const std::string& gbkUrl)
{
    std::string utf8;
    if (!text::GbkToUtf8(gbkUrl, utf8))
        return false;
    // Strict parsing rejects malformed text instead of repairing it; the host test below also
    // refuses an address that names no server.
    const QUrl url(QString::fromUtf8(utf8.c_str()), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return false;
    if (auto& hook = win::GetHooks().openUrl)
        return hook(utf8);
    return QDesktopServices::openUrl(url);
}

bool StartProgram(const std::string& nativePath, const std::vector<std::string>& args)
{
    // A bare name would be looked up on the search path, so it is refused.
    if (nativePath.empty() || nativePath[0] != '/')
        return false;
    if (auto& hook = win::GetHooks().startProcess)
        return hook(nativePath, args);
    QStringList list;
    for (const std::string& a : args)
        list << QString::fromUtf8(a.c_str());
    return QProcess::startDetached(QString::fromUtf8(nativePath.c_str()), list);
}
