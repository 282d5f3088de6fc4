#pragma once
// The check behind the login dialog's OK: the user's row in UserData, the password against
// its stored hash (or a legacy clear value), and the rights text of that row.

#include <string>

class CDbConnection;

struct LoginResult
{
    enum Code
    {
        Ok,
        QueryFailed, // message: why, in Chinese (the statement and the engine's words go to trace.log)
        NoSuchUser, // "无效的用户名"
        WrongPassword, // "密码错误"
    };
    Code code = QueryFailed;
    std::string message;
    std::string userName; // the name as the row stores it
    std::string privilege;
};

// Removes every single quote, as the login does before the lookup.
std::string StripQuotes(const std::string& text);

// userName is taken as typed (quotes are removed here).
LoginResult CheckLogin(CDbConnection* pConnection, const std::string& userName, const std::string& password);
