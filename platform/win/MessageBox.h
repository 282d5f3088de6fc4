#pragma once
// Message boxes. The caption is the application title unless one is given; the result is
// the Win32 id of the button chosen. Through win::Hooks::messageBox when set.

#include "platform/win/WinTypes.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QAbstractButton;
class QMessageBox;
class QWidget;

namespace win {

struct MessageBoxRequest;

void SetAppTitle(std::string_view gbkTitle);
const std::string& GetAppTitle();
int ShowMessageBox(CWnd* pOwner, std::string_view text, const char* lpszCaption, UINT nType);
// The box a request shows: its text wrapped to a readable width, the icon its MB_ICON
// style asks for, and its buttons, each with the id it answers.
std::unique_ptr<QMessageBox> BuildMessageBox(QWidget* parent, const MessageBoxRequest& request,
                                             std::vector<std::pair<QAbstractButton*, int>>& buttons);

} // namespace win

// Without an icon of its own the box shows the warning icon, or the question icon when it
// asks yes or no, as the class library did.
int AfxMessageBox(std::string_view text, UINT nType = 0, UINT nIDHelp = 0);
int MessageBox(HWND hWnd, std::string_view text, const char* lpszCaption, UINT uType);
