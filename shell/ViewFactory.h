#pragma once
// The one place where a command's view class turns into a view object. A command of the
// frame names the class; the factory creates the view with new and writes the members the
// command gives it (connection, user name, base condition) before the window exists.

#include <string>

class CDbConnection;
class CWnd;

struct ViewRequest
{
    CDbConnection* pConnection = nullptr;
    bool setUserName = false;
    std::string userName;
    bool setFilter = false;
    std::string filter;
    std::string key; // the view holder key of the command
};

// The new view, or null when this build has no view of the class or the view's own
// preparation failed (then it has been deleted and nothing is shown).
CWnd* CreateOwnView(const std::string& viewClass, const ViewRequest& request);
