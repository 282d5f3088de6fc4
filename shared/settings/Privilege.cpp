#include "shared/settings/Privilege.h"

#include "platform/text/Gbk.h"
#include "platform/win/MessageBox.h"

#include <algorithm>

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
    if (right.empty())
        return false;
    // Found only where a character starts: the bytes of a right name can also run from the
    // middle of one double-byte character into the middle of another.
    const std::string_view rights = Rights();
    for (size_t i = 0; i + right.size() <= rights.size(); i += std::max<size_t>(1, text::CharLength(rights, i)))
        if (rights.compare(i, right.size(), right) == 0)
            return true;
    return false;
}

int CheckPrivilege(const char* right)
{
    if (right && HasPrivilege(right))
        return 1;
    AfxMessageBox(kNoPrivilegeText);
    return 0;
}
