#include "shell/StartupSettings.h"

#include "shared/settings/IniDocument.h"

namespace startup {

std::string DefaultConnectString(const std::string& appDir)
{
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + appDir + "brindo.mdb";
}

std::string ConnectString(CIniDocument& doc, const std::string& appDir)
{
    const char* value = doc.GetString("Brindo", "Connect");
    if (!value || !*value)
        return DefaultConnectString(appDir);
    return value;
}

int KeepMailReceiver(CIniDocument& doc, const std::string& connect, const std::string& path)
{
    const char* value = doc.GetString("MailReceiver", "Connect");
    if (value && connect == value)
        return 0;
    doc.SetString("MailReceiver", "Connect", connect);
    return doc.Save(path) == 1 ? 1 : -1;
}

} // namespace startup
