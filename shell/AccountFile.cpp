/*
 * Keeps the login choices in section "." of one ini file, passing the password through
 * sys::ProtectSecret when saving and sys::UnprotectSecret when loading.
 */
#include "shell/AccountFile.h"

#include "platform/sys/SecretProtect.h"
#include "shared/settings/IniDocument.h"
#include "shared/settings/TextHelpers.h"

std::string AccountFilePath()
{
    return GetAppDir() + "data\\account.ini";
}

AccountSettings LoadAccountSettings()
{
    AccountSettings settings;
    CIniDocument doc;
    if (doc.Load(AccountFilePath()) != 1)
        return settings;
    if (const char* name = doc.GetString(".", "UserName"))
        settings.userName = name;
    settings.savePass = doc.GetInt(".", "SavePass");
    if (settings.savePass == 1) {
        const char* stored = doc.GetString(".", "UserPass");
        // A failed read-back drops whatever the call left in password, while userName and savePass
        // stay as loaded.
        if (stored && !sys::UnprotectSecret(stored, settings.password))
            settings.password.clear();
    }
    return settings;
}

int SaveAccountSettings(const std::string& userName, const std::string& password, bool savePass,
                        const std::string& privilege)
{
    CIniDocument doc;
    // Loaded first so that keys not set below survive the save. The result is not needed: a first
    // save has no file to load.
    doc.Load(AccountFilePath());
    doc.SetString(".", "UserName", userName);
    std::string stored;
    if (savePass && !sys::ProtectSecret(password, stored))
        stored.clear(); // without a key nothing is remembered rather than kept in the clear
    doc.SetString(".", "UserPass", stored);
    doc.SetInt(".", "SavePass", savePass ? 1 : 0);
    doc.SetString(".", "Privilege", privilege);
    return doc.Save(AccountFilePath(), true) == 1 ? 1 : 0;
}
