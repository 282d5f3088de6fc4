#pragma once
// The open and save file dialogs. The filter is the system's form: "name|pattern|...||".
// DoModal asks win::Hooks::fileDialog when set; the chosen path is GBK.

#include "platform/win/WinTypes.h"

#include <string>
#include <string_view>

class QFileDialog;

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

class CFileDialog
{
public:
    CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt = nullptr, const char* lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* lpszFilter = nullptr,
                CWnd* pParentWnd = nullptr);

    INT_PTR DoModal();
    std::string GetPathName() const { return m_strPath; }
    std::string GetFileName() const;
    std::string GetFileExt() const;
    std::string GetFileTitle() const;

    // The Qt name filter (";;"-separated, UTF-8) of a filter in the system's form.
    static std::string ToQtFilters(std::string_view filter);
    // The Qt dialog DoModal runs when no hook answers (the caller owns it).
    QFileDialog* CreateQtDialog() const;

private:
    bool m_bOpen;
    std::string m_strDefExt;
    std::string m_strFileName;
    DWORD m_dwFlags;
    std::string m_strFilter;
    CWnd* m_pParent;
    std::string m_strPath;
};
