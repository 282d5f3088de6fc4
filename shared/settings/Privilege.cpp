#include "shared/settings/Privilege.h"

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

bool HasPrivilege(std::string_view right)
{
    return !right.empty() && !Rights().empty() && Rights().find(right) != std::string::npos;
}

int CheckPrivilege(const char* right)
{
    if (right && HasPrivilege(right))
        return 1;
    AfxMessageBox(kNoPrivilegeText);
    return 0;
}
