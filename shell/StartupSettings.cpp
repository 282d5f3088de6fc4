#include "shell/StartupSettings.h"

#include "platform/db/ConnectionStringText.h"
#include "shared/settings/IniDocument.h"

namespace startup {

std::string DefaultConnectString(const std::string& appDir)
{
    // Quoted only when the folder's name holds ";" or a quote, which would end or open the value.
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + db::QuoteConnectionValue(appDir + "brindo.mdb");
}

std::string ConnectString(CIniDocument& doc, const std::string& appDir)
{
    const char* value = doc.GetString("Brindo", "Connect");
    if (!value || !*value)
        return DefaultConnectString(appDir);
    return value;
}

bool RevealConnectString(const std::string& stored, std::string& connect, std::string& error)
{
    return db::RevealConnectionPassword(stored, connect, error);
}

int KeepMailReceiver(CIniDocument& doc, const std::string& connect, const std::string& path)
{
    const char* value = doc.GetString("MailReceiver", "Connect");
    std::string kept;
    std::string error;
    // Compared with its password read back: a protected value differs on every writing.
    if (value && db::RevealConnectionPassword(value, kept, error) && connect == kept)
        return 0;
    std::string stored;
    if (!db::ProtectConnectionPassword(connect, stored, nullptr))
        return -1;
    doc.SetString("MailReceiver", "Connect", stored);
    return doc.Save(path) == 1 ? 1 : -1;
}

int SaveDataSource(const std::string& connect, const std::string& path)
{
    std::string stored;
    if (!db::ProtectConnectionPassword(connect, stored, nullptr))
        return -1;
    CIniDocument doc;
    doc.SetString("Database", "Connect", stored);
    return doc.Save(path) == 1 ? 1 : -1;
}

} // namespace startup
