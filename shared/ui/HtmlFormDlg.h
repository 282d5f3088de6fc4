#pragma once
// A dialog whose controls a small HTML file describes: span labels, input edits, buttons
// and check boxes, textareas, selects and img pictures in rows (br starts a new row),
// with title, body bgcolor and font colour. Every control gets a section of m_Doc named
// by its id (8001 and on, in file order) with ControlId, ControlType, Name, Value and
// field; after OK each Value holds the control's text. Presets go into section "." by
// control name before the dialog runs. Pictures and forms are read only from the program
// folder's "res\".

#include "shared/settings/IniDocument.h"
#include "shared/ui/Layout.h"
#include "shared/ui/TemplateDlg.h"

#include <string>

class CHtmlFormDlg : public CTemplateDlg
{
public:
    static constexpr UINT kFirstId = 8001;
    static constexpr UINT kPictureId = 65535;

    explicit CHtmlFormDlg(CWnd* pParent = nullptr);
    ~CHtmlFormDlg() override;

    // 1 read, -1 not (m_strError says why). A name without ":" is read from the program
    // folder's "res\"; such a name may not leave that folder. The form is GBK text: a file
    // of another encoding would show garbled or as an empty dialog, so it is not read.
    int LoadForm(const std::string& file);
    // 1 when a control bears the name (its Value and, once shown, its text are set);
    // otherwise the pair goes to section "." and 0.
    int SetValue(const std::string& name, const std::string& value);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSize(UINT nType, int cx, int cy) override;

    // "#RRGGBB" (hexadecimal) as a colour; false leaves it unread.
    static bool ReadColor(const char* text, COLORREF& color);
    // Whether a name stays inside the folder it is read from: no "..", no absolute path.
    static bool IsFolderName(const std::string& name);

    CLayout m_Layout;
    CIniDocument m_Doc;
    std::string m_strHtml;
    std::string m_strError; // why LoadForm did not read the form
    int m_nFormHeight = 0; // the rows' heights added up

private:
    void BuildControls();
};
