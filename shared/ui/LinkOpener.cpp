/*
 * Checks a link's scheme, then hands an accepted one to the installed URL hook or, without a hook,
 * to Qt's desktop services.
 */
#include "shared/ui/LinkOpener.h"

#include "platform/text/Gbk.h"
#include "platform/win/Hooks.h"

#include <QDesktopServices>
#include <QUrl>

namespace ui {

bool IsOpenableLink(const std::string& url)
{
    std::string scheme;
    for (char c : url) {
        if (c == ':')
            break;
        scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    // With no colon the loop copies the whole text, so equal lengths mean there is no scheme.
    if (scheme.size() == url.size())
        return false;
    // "mailto:" is 7 characters, so something must follow the colon.
    if (scheme == "mailto")
        return url.size() > 7;
    if (scheme != "http" && scheme != "https")
        return false;
    const QUrl parsed(text::ToQString(url), QUrl::StrictMode);
    return parsed.isValid() && !parsed.host().isEmpty();
}

bool OpenLink(const std::string& url)
{
    if (!IsOpenableLink(url))
        return false;
    win::Hooks& hooks = win::GetHooks();
    if (hooks.openUrl)
        return hooks.openUrl(url);
    if (win::IsHeadless())
        return false;
    return QDesktopServices::openUrl(QUrl(text::ToQString(url)));
}

} // namespace ui
