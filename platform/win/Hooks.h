#pragma once
// Every modal or outward call of the layer asks these hooks first. A test sets the hook
// before the call (or uses ScopedHooks) and answers it, so nothing blocks and nothing
// leaves the process. An empty hook means the real thing: a Qt dialog, menu, browser or
// process. On the offscreen platform an unanswered modal call does not block: it takes
// its default answer and says so on stderr.

#include "platform/win/WinTypes.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CDialog;

namespace win {

struct MessageBoxRequest
{
    CWnd* owner;
    std::string text;    // GBK
    std::string caption; // GBK; the application title unless the caller gave one
    UINT type;           // MB_ flags
};

struct FileDialogRequest
{
    bool open;              // TRUE: open, FALSE: save
    std::string defaultExt; // GBK
    std::string fileName;   // GBK, the proposed name
    std::string filter;     // GBK, "Text (*.txt)|*.txt|All (*.*)|*.*||"
    DWORD flags;
    CWnd* owner;
};

struct PopupMenuRequest
{
    const CMenu* menu;
    UINT flags; // TPM_ flags
    int x;
    int y;
    CWnd* owner;
};

struct Hooks
{
    // Returns IDOK, IDYES, IDNO, IDCANCEL, ...
    std::function<int(const MessageBoxRequest&)> messageBox;
    // Called inside DoModal once the dialog is initialised and shown. It may drive the
    // dialog (type, click); DoModal returns the EndDialog result when the dialog ended,
    // else the hook's result (and the dialog is closed).
    std::function<int(CDialog&)> modalDialog;
    // The chosen path (GBK, native separators), or nothing for Cancel.
    std::function<std::optional<std::string>(const FileDialogRequest&)> fileDialog;
    // The chosen command id, or 0 when the menu is dismissed.
    std::function<UINT(const PopupMenuRequest&)> popupMenu;
    // The URL (already checked: http, https or mailto); true when it opened.
    std::function<bool(const std::string& url)> openUrl;
    // Absolute program path and arguments (native UTF-8); true when it started.
    std::function<bool(const std::string& program, const std::vector<std::string>& args)> startProcess;
};

Hooks& GetHooks();

// Restores the hooks as they were when it goes away.
class ScopedHooks
{
public:
    ScopedHooks()
        : m_saved(GetHooks())
    {
    }
    ~ScopedHooks() { GetHooks() = m_saved; }
    ScopedHooks(const ScopedHooks&) = delete;
    ScopedHooks& operator=(const ScopedHooks&) = delete;
    Hooks* operator->() { return &GetHooks(); }

private:
    Hooks m_saved;
};

// True on a platform where nobody can answer a window (tests).
bool IsHeadless();
// A test that runs the real modal loops on the offscreen platform (and ends them itself)
// turns the headless answers off while it lives.
class ScopedRealModalLoops
{
public:
    ScopedRealModalLoops();
    ~ScopedRealModalLoops();
    ScopedRealModalLoops(const ScopedRealModalLoops&) = delete;
    ScopedRealModalLoops& operator=(const ScopedRealModalLoops&) = delete;
};

} // namespace win
