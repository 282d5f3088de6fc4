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

// While one lives, boxes that only inform (a lone OK button) are kept instead of shown, and
// shown in order when it ends: a save holds them until its transaction has ended, so that no
// other desk waits on a lock for as long as a message stays open. Boxes that ask still show
// at once. One per thread; an inner one leaves the holding to the outer.
class HeldMessages
{
public:
    HeldMessages();
    ~HeldMessages();
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

private:
    friend int ShowMessageBox(CWnd*, std::string_view, const char*, UINT);
    struct Held
    {
        CWnd* owner;
        std::string text;
        std::string caption;
        UINT type;
    };
    bool m_bOuter;
    std::vector<Held> m_held;
};

} // namespace win

// Without an icon of its own the box shows the warning icon, or the question icon when it
// asks yes or no, as the class library did.
int AfxMessageBox(std::string_view text, UINT nType = 0, UINT nIDHelp = 0);
int MessageBox(HWND hWnd, std::string_view text, const char* lpszCaption, UINT uType);
