#pragma once
// "data\account.ini": the last user name, the remembered password (stored protected), the
// choice to remember it and the last rights text.

#include <string>

struct AccountSettings
{
    std::string userName;
    std::string password; // the remembered password in the clear; empty unless savePass
    int savePass = 0;
};

std::string AccountFilePath(); // program folder + "data\account.ini"

// What the login dialog shows: the password only when "SavePass" is 1 and the stored
// value can be read back.
AccountSettings LoadAccountSettings();

// After a successful login. A ticked box stores the password protected; an unticked box
// erases any remembered password, so a later user never finds an earlier one filled in.
// 1 written, 0 when the file could not be written (the login succeeds all the same).
int SaveAccountSettings(const std::string& userName, const std::string& password, bool savePass,
                        const std::string& privilege);
