/*
 * Looks the typed name up in UserData and tests the password against the row found, returning a
 * code with either a message for the user or the row's name and rights text. Each failure returns
 * early, so userName and privilege are filled only together with Ok.
 */
#include "shell/LoginCheck.h"

#include "platform/sys/PasswordHash.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/SqlText.h"

std::string StripQuotes(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // Typing o'neil therefore looks up oneil.
    for (char c : text)
        if (c != '\'')
            out += c;
    return out;
}

LoginResult CheckLogin(CDbConnection* pConnection, const std::string& typedName, const std::string& password)
{
    LoginResult result;
    const std::string name = StripQuotes(typedName);
    const std::string sql = "Select * from UserData where UserName=" + QuoteSqlText(name);
    CDbRecordset rs(pConnection);
    if (rs.Open(sql) != 1) {
        result.code = LoginResult::QueryFailed;
        result.message = DbErrorMessage(rs.m_strError, sql);
        return result;
    }
    if (rs.IsEOF()) {
        rs.Close();
        result.code = LoginResult::NoSuchUser;
        result.message = "无效的用户名";
        return result;
    }
    const char* stored = rs.GetFieldString("UserPass");
    if (!sys::VerifyPassword(stored ? stored : "", password)) {
        rs.Close();
        result.code = LoginResult::WrongPassword;
        result.message = "密码错误";
        return result;
    }
    // Both texts are copied into result before Close, so the caller needs nothing from the
    // recordset; a null name falls back to the quote-free typed one.
    const char* rowName = rs.GetFieldString("UserName");
    result.userName = rowName ? rowName : name;
    const char* privilege = rs.GetFieldString("Privilege");
    result.privilege = privilege ? privilege : "";
    rs.Close();
    result.code = LoginResult::Ok;
    return result;
}
