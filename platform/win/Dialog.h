#pragma once
// Dialogs: from a table in code (DialogTemplate, or a resource id registered with
// CDialog::RegisterTemplate) or from a binary in-memory template (InitModalIndirect).
// DoModal runs the dialog until EndDialog; OnOK and OnCancel end it by default and may
// refuse by not calling the base. Enter presses the focused push button, else the default
// button (SetDefID's, else the template's BS_DEFPUSHBUTTON, else IDOK); Escape and the
// close box send IDCANCEL. DoModal asks win::Hooks::modalDialog when set.

#include "platform/win/DataExchange.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Font.h"
#include "platform/win/Wnd.h"

#include <memory>
#include <vector>

class QEventLoop;

class CDialog : public CWnd
{
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    static void RegisterTemplate(HINSTANCE module, UINT nIDTemplate, const win::DialogTemplate& tmpl);
    // Every template registered so far, by id, for checks that go over all dialogs. A
    // dialog registers its table when its file is loaded (a namespace-scope registrar), so
    // the list is whole once the program or a plug-in is.
    static std::vector<std::pair<UINT, win::DialogTemplate>> RegisteredTemplates();

    BOOL InitModalIndirect(const void* lpDialogTemplate, CWnd* pParentWnd = nullptr, size_t nSize = 4096);
    BOOL InitModalIndirect(const win::DialogTemplate& tmpl, CWnd* pParentWnd = nullptr);
    virtual INT_PTR DoModal();
    // Modeless forms.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(const win::DialogTemplate& tmpl, CWnd* pParentWnd = nullptr);
    using CWnd::Create;

    void EndDialog(int nResult);
    // The base OnInitDialog calls UpdateData(FALSE), which calls DoDataExchange.
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void OnOK();
    virtual void OnCancel();
    void SetDefID(UINT nID) { m_nDefID = nID; }
    DWORD GetDefID() const { return m_nDefID; }
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void MapDialogRect(LPRECT lpRect) const;
    // Pixels per 4 horizontal and 8 vertical dialog units of a font (null: the system font).
    static CSize GetDialogBaseUnits(const CFont* pFont);
    BOOL IsModal() const { return m_pLoop != nullptr || m_bInModal; }
    int GetModalResult() const { return m_nModalResult; }

    const char* GetWindowClassName() const override { return "#32770"; }
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnClose() override;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parent) override;
    BOOL CreateFromTemplate(CWnd* pParentWnd, bool modal);

    CWnd* m_pParentWnd = nullptr;
    UINT m_nIDTemplate = 0;

private:
    bool ResolveTemplate();
    win::DialogTemplate m_template;
    bool m_bHaveTemplate = false;
    CFont m_font;
    std::vector<std::unique_ptr<CWnd>> m_items;
    UINT m_nDefID = IDOK;
    int m_nModalResult = -1;
    bool m_bEnded = false;
    bool m_bInModal = false;
    QEventLoop* m_pLoop = nullptr;
};
