#pragma once
// Named rights of the logged-in user. The rights text is the one the last successful login
// of this run read from its UserData row and is held only in memory: the copy in
// "data\account.ini" is never consulted, so editing that file grants nothing.

#include <string>
#include <string_view>

// The refusal of a right.
inline constexpr const char* kNoPrivilegeText = "权限不足";
// The right to add, edit and remove orders on a customer's sales page (the command rights
// are in the command table).
inline constexpr const char* kAddOrderRight = "添加订单";

// Replaces the rights text (at login).
void SetPrivilegeText(std::string_view rights);
const std::string& GetPrivilegeText();
// True when the right's name occurs in the rights text (case-sensitive; an empty rights
// text or an empty right name grants nothing).
bool HasPrivilege(std::string_view right);
// 1 when granted; else shows kNoPrivilegeText and returns 0.
int CheckPrivilege(const char* right);
