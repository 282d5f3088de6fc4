#include "platform/win/FileDialog.h"

#include "platform/text/Gbk.h"
#include "platform/win/Hooks.h"
#include "platform/win/Styles.h"
#include "platform/win/Wnd.h"

#include <QFileDialog>
#include <QFileInfo>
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
    if (!cur.empty())
        parts.push_back(cur);
    std::string out;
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

INT_PTR CFileDialog::DoModal()
{
    m_strPath.clear();
    std::optional<std::string> chosen;
    if (win::GetHooks().fileDialog) {
        chosen = win::GetHooks().fileDialog(
            win::FileDialogRequest { m_bOpen, m_strDefExt, m_strFileName, m_strFilter, m_dwFlags, m_pParent });
    } else if (win::IsHeadless()) {
        std::fprintf(stderr, "unanswered file dialog\n");
    } else {
        QWidget* parent = m_pParent && m_pParent->GetSafeHwnd() ? m_pParent->GetSafeHwnd()->window() : nullptr;
        QString filters = QString::fromStdString(ToQtFilters(m_strFilter));
        QString start = text::ToQString(m_strFileName);
        QFileDialog::Options options;
        if (!(m_dwFlags & OFN_OVERWRITEPROMPT))
            options |= QFileDialog::DontConfirmOverwrite;
        QString path = m_bOpen ? QFileDialog::getOpenFileName(parent, QString(), start, filters, nullptr, options)
                               : QFileDialog::getSaveFileName(parent, QString(), start, filters, nullptr, options);
        if (!path.isEmpty()) {
            if (!m_bOpen && !m_strDefExt.empty() && QFileInfo(path).suffix().isEmpty()) {
                std::string ext = m_strDefExt[0] == '.' ? m_strDefExt.substr(1) : m_strDefExt;
                path += QLatin1Char('.') + text::ToQString(ext);
            }
            chosen = text::FromNativePath(path.toStdString());
        }
    }
    if (!chosen || chosen->empty())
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
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string CFileDialog::GetFileTitle() const
{
    std::string name = GetFileName();
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
