/*
 * Asks for a file to open or save and keeps the chosen path in m_strPath. DoModal gives up at once
 * when a close is pending; otherwise the answer comes from the fileDialog hook, or, unless running
 * headless, from the Qt dialog that CreateQtDialog builds. GetFileName, GetFileExt and
 * GetFileTitle cut their parts from m_strPath, so they are empty until DoModal has returned IDOK.
 */
#include "platform/win/FileDialog.h"

#include "platform/text/Gbk.h"
#include "platform/win/Hooks.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Styles.h"
#include "platform/win/Wnd.h"
#include "platform/win/WndBridge.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include <cstdio>

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt, const char* lpszFileName, DWORD dwFlags,
                         const char* lpszFilter, CWnd* pParentWnd)
    : m_bOpen(bOpenFileDialog != 0)
    , m_strDefExt(lpszDefExt ? lpszDefExt : "")
    , m_strFileName(lpszFileName ? lpszFileName : "")
    , m_dwFlags(dwFlags)
    , m_strFilter(lpszFilter ? lpszFilter : "")
    , m_pParent(pParentWnd)
{
}

std::string CFileDialog::ToQtFilters(std::string_view filter)
{
    // "name|pattern|name|pattern||": pairs; patterns are separated by ';' in both forms.
    std::vector<std::string> parts;
    std::string cur;
    for (char c : filter) {
        if (c == '|') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // Keeps the last pattern of a filter that lacks the closing bars.
    if (!cur.empty())
        parts.push_back(cur);
    std::string out;
    // "Text|*.txt;*.log|All|*.*||" splits into five parts and gives "Text (*.txt *.log);;All
    // (*.*)"; the fifth, empty part has no partner and is left out.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty())
            break;
        std::string pattern = parts[i + 1];
        for (char& c : pattern)
            if (c == ';')
                c = ' ';
        if (!out.empty())
            out += ";;";
        out += text::ToUtf8Lenient(parts[i]) + " (" + text::ToUtf8Lenient(pattern) + ")";
    }
    return out;
}

QFileDialog* CFileDialog::CreateQtDialog() const
{
    auto* dialog = new QFileDialog(CWndBridge::OwnerWindow(m_pParent ? m_pParent->GetSafeHwnd() : nullptr), QString(),
                                   text::ToQString(m_strFileName), QString::fromStdString(ToQtFilters(m_strFilter)));
    dialog->setAcceptMode(m_bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog->setFileMode(m_bOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!(m_dwFlags & OFN_OVERWRITEPROMPT))
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    // The list shows each filter's name as the system wrote it ("数据备份文件 (*.bak)");
    // Qt would append the pattern a second time.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    return dialog;
}

INT_PTR CFileDialog::DoModal()
{
    // A cancelled second run must not leave the path of the first.
    m_strPath.clear();
    std::optional<std::string> chosen;
    bool cancelled = false;
    if (win::ClosePending()) {
        return IDCANCEL;
    } else if (win::GetHooks().fileDialog) {
        // The callback only sets the flag; the test at the end then gives IDCANCEL even if the
        // hook returned a path.
        win::NestedLoop nested([&cancelled] { cancelled = true; });
        chosen = win::GetHooks().fileDialog(
            win::FileDialogRequest { m_bOpen, m_strDefExt, m_strFileName, m_strFilter, m_dwFlags, m_pParent });
    } else if (win::IsHeadless()) {
        std::fprintf(stderr, "unanswered file dialog\n");
    } else {
        // Tracked, since the owner window may go (and take the dialog) while it is open.
        QPointer<QFileDialog> dialog(CreateQtDialog());
        QString path;
        {
            // The inner block ends this loop object before the dialog is deleted. Its callback may
            // find the dialog already gone, hence the test.
            win::NestedLoop nested([&] {
                cancelled = true;
                if (dialog)
                    dialog->reject();
            });
            // The order matters: the dialog can vanish during exec(), so it is tested again before
            // its files are read.
            if (dialog->exec() == QDialog::Accepted && dialog && !dialog->selectedFiles().isEmpty())
                path = dialog->selectedFiles().constFirst();
        }
        delete dialog.data();
        if (!path.isEmpty()) {
            // Only a saved name without a suffix gets the default one: "report" with "bak" or
            // ".bak" becomes "report.bak", while "report.v2" stays.
            if (!m_bOpen && !m_strDefExt.empty() && QFileInfo(path).suffix().isEmpty()) {
                std::string ext = m_strDefExt[0] == '.' ? m_strDefExt.substr(1) : m_strDefExt;
                path += QLatin1Char('.') + text::ToQString(ext);
            }
            chosen = text::FromNativePath(path.toStdString());
        }
    }
    if (cancelled || !chosen || chosen->empty())
        return IDCANCEL;
    m_strPath = *chosen;
    return IDOK;
}

std::string CFileDialog::GetFileName() const
{
    size_t slash = m_strPath.find_last_of("/\\");
    return slash == std::string::npos ? m_strPath : m_strPath.substr(slash + 1);
}

std::string CFileDialog::GetFileExt() const
{
    std::string name = GetFileName();
    // Searches the name, not the path, so a dot in a folder is not taken for an extension:
    // "/a.b/c" gives an empty one.
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string CFileDialog::GetFileTitle() const
{
    std::string name = GetFileName();
    // Cuts at the last dot only: "a.tar.gz" gives "a.tar", and GetFileExt gives "gz".
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
