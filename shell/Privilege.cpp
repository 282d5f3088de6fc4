/*
 * Holds one rights text for the whole process and answers whether a right occurs in it;
 * CheckPrivilege also tells the user when it does not.
 */
#include "shell/Privilege.h"

#include "shell/CommandTable.h"
#include "platform/win/MessageBox.h"

namespace {
std::string& Rights()
{
    static std::string rights;
    return rights;
}
} // namespace

void SetPrivilegeText(std::string_view rights)
{
    Rights().assign(rights);
}

const std::string& GetPrivilegeText()
{
    return Rights();
}

// Matches anywhere in the text; an empty right or an empty text grants nothing.
bool HasPrivilege(std::string_view right)
{
    return !right.empty() && !Rights().empty() && Rights().find(right) != std::string::npos;
}

int CheckPrivilege(const char* right)
{
    if (right && HasPrivilege(right))
        return 1;
    AfxMessageBox(cmd::kNoRightText);
    return 0;
}
