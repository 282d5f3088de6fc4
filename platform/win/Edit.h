#pragma once
// The edit control ("Edit"): single-line (QLineEdit) or ES_MULTILINE (QPlainTextEdit),
// with ES_PASSWORD, ES_READONLY, ES_NUMBER, alignment and case styles. Text is GBK; a
// multi-line edit takes and gives "\r\n" line breaks. Offsets are byte offsets in the GBK
// text. Enter in a dialog presses the default button unless the edit is multi-line with
// ES_WANTRETURN. Reports EN_CHANGE, EN_SETFOCUS and EN_KILLFOCUS to its parent.

#include "platform/win/Wnd.h"

class CEdit : public CWnd
{
public:
    CEdit() = default;
    ~CEdit() override = default;

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    using CWnd::Create;

    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    void GetSel(int& nStartChar, int& nEndChar) const;
    void ReplaceSel(std::string_view text, BOOL bCanUndo = FALSE);
    void LimitText(int nChars = 0);
    void SetLimitText(UINT nMax) { LimitText(int(nMax)); }
    UINT GetLimitText() const { return m_nLimit; }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    int GetLineCount() const;
    void SetPasswordChar(char ch);
    BOOL GetModify() const { return m_bModified; }
    void SetModify(BOOL bModified = TRUE) { m_bModified = bModified != 0; }
    void Clear();
    void Copy();
    void Cut();
    void Paste();
    BOOL Undo();

    const char* GetWindowClassName() const override { return "Edit"; }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parent) override;
    void ApplyText(const std::string& text) override;
    std::string ReadText() const override;
    void ApplyStyle(DWORD dwOldStyle, DWORD dwNewStyle) override;
    bool IsNativeControl() const override { return true; }

private:
    bool IsMultiLine() const { return (m_dwStyle & ES_MULTILINE) != 0; }
    bool m_bApplying = false;
    bool m_bModified = false;
    UINT m_nLimit = 30000;
};
