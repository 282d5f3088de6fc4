#pragma once
// Message boxes. The caption is the application title unless one is given; the result is
// the Win32 id of the button chosen. Through win::Hooks::messageBox when set.

#include "platform/win/WinTypes.h"

#include <string>
#include <string_view>

namespace win {

void SetAppTitle(std::string_view gbkTitle);
const std::string& GetAppTitle();
int ShowMessageBox(CWnd* pOwner, std::string_view text, const char* lpszCaption, UINT nType);

} // namespace win

int AfxMessageBox(std::string_view text, UINT nType = 0, UINT nIDHelp = 0);
int MessageBox(HWND hWnd, std::string_view text, const char* lpszCaption, UINT uType);
