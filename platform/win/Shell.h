#pragma once
// Opening links and starting programs, the two ways the program reaches outside itself.
// Only http, https and mailto links open; a program starts by absolute path with an
// argument list, never through a shell. Both go through win::Hooks when set.

#include "platform/win/WinTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace win {

// Whether a link (GBK) may be opened: its scheme is http, https or mailto (any case) and it
// holds no control characters or spaces.
bool IsOpenableUrl(std::string_view url);
// Opens the link; false when it is refused or nothing opened it.
bool OpenUrl(std::string_view url);
// Starts the program (native UTF-8 absolute path) with the arguments; false when the path
// is not absolute or the start failed.
bool StartProcess(const std::string& program, const std::vector<std::string>& args);

} // namespace win

// The result codes of the system's shell call: greater than 32 is success.
constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_NOASSOC = 31;
// "open" on a link: the result of win::OpenUrl as the system's code (42 success,
// SE_ERR_ACCESSDENIED refused, SE_ERR_NOASSOC failed). Other verbs and files are refused.
INT_PTR ShellExecuteOpenUrl(std::string_view url);
