/*
 * Builds dialog windows from templates kept in one process-wide map and runs them modeless or
 * modal. Creation finds the template, turns its units into pixels with the dialog's font, makes
 * the window and its controls, and sends WM_INITDIALOG before showing anything. A modal run adds a
 * nested event loop, which EndDialog quits after storing the result. Enter, Escape and the close
 * box become WM_COMMAND messages that reach OnOK or OnCancel unless a handler takes them first.
 * Message handlers may delete the dialog, so creation, the modal run and key handling hold an
 * alive token across them.
 */
#include "platform/win/Dialog.h"

#include "platform/text/Gbk.h"
#include "platform/win/Button.h"
#include "platform/win/ComboBox.h"
#include "platform/win/Edit.h"
#include "platform/win/Hooks.h"
#include "platform/win/ResourceRegistry.h"
#include "platform/win/Static.h"
#include "platform/win/ProgressCtrl.h"
#include "platform/win/TabCtrl.h"
#include "platform/win/TreeCtrl.h"
#include "platform/win/GdiConst.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/SysMetrics.h"
#include "platform/win/WndBridge.h"
#include "platform/win/WndWidget.h"

#include <QEventLoop>
#include <QFontMetrics>
#include <QWidget>

#include <cstdio>
#include <map>

namespace {

std::map<std::pair<std::string, UINT>, win::DialogTemplate>& Templates()
{
    // A local static is built on first use, so a template registered during static initialisation
    // finds the map ready.
    static std::map<std::pair<std::string, UINT>, win::DialogTemplate> map;
    return map;
}

std::unique_ptr<CWnd> MakeControl(const std::string& className)
{
    if (text::EqualsNoCase(className, "Button"))
        return std::make_unique<CButton>();
    if (text::EqualsNoCase(className, "Edit"))
        return std::make_unique<CEdit>();
    if (text::EqualsNoCase(className, "Static"))
        return std::make_unique<CStatic>();
    if (text::EqualsNoCase(className, "ComboBox"))
        return std::make_unique<CComboBox>();
    if (text::EqualsNoCase(className, "msctls_progress32"))
        return std::make_unique<CProgressCtrl>();
    if (text::EqualsNoCase(className, "SysTabControl32"))
        return std::make_unique<CTabCtrl>();
    if (text::EqualsNoCase(className, "SysTreeView32"))
        return std::make_unique<CTreeCtrl>();
    // An unknown class still gets a plain window, which keeps the item's rectangle and id in the
    // dialog.
    return std::make_unique<CWnd>();
}

} // namespace

CDialog::CDialog()
{
    m_clrClassBackground = GetSysColor(COLOR_BTNFACE);
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : CDialog()
{
    m_nIDTemplate = nIDTemplate;
    m_pParentWnd = pParentWnd;
}

CDialog::~CDialog()
{
    // Virtual calls made from here stop at CDialog; handlers of a derived class no longer run.
    if (m_hWnd)
        DestroyWindow();
}

void CDialog::RegisterTemplate(HINSTANCE module, UINT nIDTemplate, const win::DialogTemplate& tmpl)
{
    // A null module is stored under the empty string, the key ResolveTemplate falls back on.
    // Registering the same pair again replaces the template, but a dialog that has already
    // resolved it keeps its own copy.
    Templates()[{ module ? std::string(module) : std::string(), nIDTemplate }] = tmpl;
}

std::vector<std::pair<UINT, win::DialogTemplate>> CDialog::RegisteredTemplates()
{
    std::vector<std::pair<UINT, win::DialogTemplate>> all;
    for (const auto& [key, tmpl] : Templates())
        all.emplace_back(key.second, tmpl);
    return all;
}

// Looks in the current resource module first, then among templates registered without a module.
// The match is copied into the dialog, and the flag lets later calls return at once.
bool CDialog::ResolveTemplate()
{
    if (m_bHaveTemplate)
        return true;
    if (!m_nIDTemplate)
        return false;
    HINSTANCE current = win::CResourceRegistry::GetResourceHandle();
    for (const std::string& module : { current ? std::string(current) : std::string(), std::string() }) {
        auto it = Templates().find({ module, m_nIDTemplate });
        if (it != Templates().end()) {
            m_template = it->second;
            m_bHaveTemplate = true;
            return true;
        }
    }
    return false;
}

BOOL CDialog::InitModalIndirect(const void* lpDialogTemplate, CWnd* pParentWnd, size_t nSize)
{
    // Parsed into a local, so a failed parse leaves the dialog's present template and parent
    // untouched.
    win::DialogTemplate t;
    if (!win::ParseDialogTemplate(lpDialogTemplate, nSize, t))
        return FALSE;
    return InitModalIndirect(t, pParentWnd);
}

BOOL CDialog::InitModalIndirect(const win::DialogTemplate& tmpl, CWnd* pParentWnd)
{
    m_template = tmpl;
    m_bHaveTemplate = true;
    m_pParentWnd = pParentWnd;
    return TRUE;
}

CSize CDialog::GetDialogBaseUnits(const CFont* pFont)
{
    const CFont* font = pFont && !pFont->IsEmpty() ? pFont : CFont::GetDefaultGuiFont();
    QFontMetrics fm(font->GetQFont());
    // The width rule of the system: the average of the 52 Latin letters, rounded.
    int w = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // w / 26 is twice the average of the 52 letters; adding 1 before halving rounds it. A width of
    // 390 gives 15, then 8 for an average of 7.5; 364 gives 14, then 7.
    int baseX = (w / 26 + 1) / 2;
    // The faces the system names have a cell one em high, so the em is the height unit
    // (a substitute face whose line box is taller would clip text sized in these units).
    int baseY = font->GetQFont().pixelSize();
    // QFont reports a pixel size of -1 when its size was set in points; the floor of 1 keeps
    // rectangles from collapsing or turning over.
    return CSize(std::max(1, baseX), std::max(1, baseY));
}

void CDialog::MapDialogRect(LPRECT r) const
{
    if (!r)
        return;
    // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
    // height. With a base of 6 by 12, x 50 becomes 75 and y 14 becomes 21.
    CSize base = GetDialogBaseUnits(m_pFont ? m_pFont : (m_font.IsEmpty() ? nullptr : &m_font));
    r->left = MulDiv(r->left, base.cx, 4);
    r->right = MulDiv(r->right, base.cx, 4);
    r->top = MulDiv(r->top, base.cy, 8);
    r->bottom = MulDiv(r->bottom, base.cy, 8);
}

QWidget* CDialog::CreateWidget(const CREATESTRUCT& cs, QWidget* parent)
{
    if (DWORD(cs.style) & WS_CHILD)
        return CWnd::CreateWidget(cs, parent);
    // Owned by its parent's window, else by the window the user works in: it stays above
    // its owner, opens over it, and goes when the owner goes.
    Qt::WindowFlags flags = Qt::Dialog;
    // The title bar offers the buttons the style asks for (a form that scrolls asks for a
    // maximise box); a dialog's own default would drop them.
    if ((DWORD(cs.style) & WS_CAPTION) == WS_CAPTION) {
        // WS_CAPTION is two bits, so the whole mask is compared: a window with only a border does
        // not count as titled.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (DWORD(cs.style) & WS_SYSMENU)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (DWORD(cs.style) & WS_MINIMIZEBOX)
            flags |= Qt::WindowMinimizeButtonHint;
        if (DWORD(cs.style) & WS_MAXIMIZEBOX)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    auto* widget = new WndWidget(CWndBridge::OwnerWindow(parent), flags);
    m_pClient = widget->Client();
    return widget;
}

// Order matters: the font comes before any rectangle is mapped, the window before its controls,
// and the controls before WM_INITDIALOG, whose handler may use them. FALSE also comes back when
// that handler destroyed the dialog.
BOOL CDialog::CreateFromTemplate(CWnd* pParentWnd, bool modal)
{
    if (m_hWnd)
        return FALSE;
    if (!ResolveTemplate())
        return FALSE;
    m_pParentWnd = pParentWnd ? pParentWnd : m_pParentWnd;
    const win::DialogTemplate& t = m_template;
    m_font.DeleteObject();
    // CreatePointFont counts in tenths of a point, so 9 points are passed as 90.
    if ((t.style & DS_SETFONT) && !t.fontFace.empty())
        m_font.CreatePointFont(t.fontPoints * 10, t.fontFace);
    else
        m_font.CreatePointFont(90, "宋体");
    // Set before the mapping below, which measures with this font.
    m_pFont = &m_font;

    CRect rc(t.x, t.y, t.x + t.cx, t.y + t.cy);
    MapDialogRect(&rc);
    // Visibility is held back so the window does not appear half built; the template's own bit is
    // read again at the end.
    DWORD style = t.style & ~WS_VISIBLE;
    CWnd* parent = m_pParentWnd;
    if (!(style & WS_CHILD)) {
        // A top-level dialog's position counts from its owner's client area.
        if (parent && parent->GetSafeHwnd()) {
            POINT p { rc.left, rc.top };
            parent->ClientToScreen(&p);
            rc.OffsetRect(p.x - rc.left, p.y - rc.top);
        }
    }
    if (!CreateEx(t.exStyle, "#32770", t.caption.c_str(), style, rc, parent, 0, nullptr))
        return FALSE;
    // Modality counts only for a window shown after it is set.
    if (modal && !(style & WS_CHILD))
        m_hWnd->setWindowModality(Qt::ApplicationModal);
    if (!(style & WS_CHILD) && m_hWnd) {
        // Qt's resize leaves the frame out, so the mapped template size becomes the client area.
        m_hWnd->resize(rc.Width(), rc.Height());
        if (!(style & WS_THICKFRAME))
            m_hWnd->setFixedSize(rc.Width(), rc.Height());
        SendSizeIfChanged();
    }
    m_items.clear();
    bool defFound = false;
    for (const win::DialogItemTemplate& item : t.items) {
        std::unique_ptr<CWnd> ctl = MakeControl(item.className);
        CRect ir(item.x, item.y, item.x + item.cx, item.y + item.cy);
        MapDialogRect(&ir);
        // WS_CHILD is forced whatever the template says. A control that cannot be created is
        // dropped and the dialog opens without it.
        if (!ctl->CreateEx(item.exStyle, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD, ir, this,
                           item.id, nullptr))
            continue;
        ctl->SetFont(&m_font, FALSE);
        // The template's default push button is what Enter presses (OnInitDialog may still
        // name another with SetDefID).
        if (item.className == "Button" && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && !defFound) {
            m_nDefID = item.id;
            defFound = true;
        }
        m_items.push_back(std::move(ctl));
    }
    std::weak_ptr<bool> alive = AliveToken();
    // A dialog opens over the middle of its owner; OnInitDialog may still move it.
    if (!(style & WS_CHILD) || (t.style & DS_CENTER))
        CenterWindow();
    LRESULT focusDefault = SendMessage(WM_INITDIALOG, 0, 0);
    // The token is tested first, because m_hWnd may only be read while the object exists.
    if (alive.expired() || !m_hWnd)
        return FALSE;
    // An OnInitDialog that placed the focus itself returns FALSE to keep it there.
    if (focusDefault) {
        if (CWnd* first = GetNextDlgTabItem(nullptr))
            first->SetFocus();
    }
    // A modal dialog is shown even without WS_VISIBLE, since nobody could answer a hidden one.
    if ((t.style & WS_VISIBLE) || modal)
        ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    // Forces a fresh lookup; otherwise a template from an earlier creation would be used for the
    // new id.
    m_bHaveTemplate = false;
    return CreateFromTemplate(pParentWnd, false);
}

BOOL CDialog::CreateIndirect(const win::DialogTemplate& tmpl, CWnd* pParentWnd)
{
    m_template = tmpl;
    m_bHaveTemplate = true;
    return CreateFromTemplate(pParentWnd, false);
}

INT_PTR CDialog::DoModal()
{
    std::weak_ptr<bool> alive = AliveToken();
    // Reset so that a second run of the same object does not start with the previous answer.
    m_nModalResult = -1;
    m_bEnded = false;
    // A closing program opens no new window.
    if (win::ClosePending())
        return IDCANCEL;
    m_bInModal = true;
    // Open from its creation on: OnInitDialog may already ask or pump.
    win::NestedLoop nested([this, alive] {
        // A dialog that has already ended keeps its own result.
        if (!alive.expired() && !m_bEnded)
            EndDialog(IDCANCEL);
    });
    if (!m_hWnd && !CreateFromTemplate(m_pParentWnd, true)) {
        if (!alive.expired())
            m_bInModal = false;
        return m_bEnded ? m_nModalResult : -1;
    }
    // EndDialog may have run inside OnInitDialog, when there was no loop to quit; entering one now
    // would wait for an end that has already happened.
    if (!m_bEnded && m_hWnd) {
        if (!m_hWnd->isModal()) {
            // A window already shown takes its modality only when shown again.
            m_hWnd->hide();
            m_hWnd->setWindowModality(Qt::ApplicationModal);
        }
        if (m_hWnd->isHidden())
            m_hWnd->show();
        if (win::GetHooks().modalDialog) {
            int answer = win::GetHooks().modalDialog(*this);
            if (alive.expired())
                return answer;
            // A result given through EndDialog while the hook ran wins over the hook's answer.
            if (!m_bEnded)
                m_nModalResult = answer;
        } else if (win::IsHeadless()) {
            // With nobody to press a button, the dialog is reported and cancelled instead of
            // blocking.
            std::fprintf(stderr, "unanswered modal dialog: %s\n", text::ToUtf8Lenient(GetWindowText()).c_str());
            m_nModalResult = IDCANCEL;
        } else {
            QEventLoop loop;
            m_pLoop = &loop;
            loop.exec(QEventLoop::DialogExec);
            if (alive.expired())
                return -1;
            // The loop lives on this stack frame, and EndDialog and WM_DESTROY use the pointer, so
            // it is cleared before the frame ends and before the window is destroyed below.
            m_pLoop = nullptr;
        }
    }
    m_bInModal = false;
    if (m_hWnd)
        DestroyWindow();
    return m_nModalResult;
}

// Hides the window but does not destroy it. DoModal does that after its loop returns, so a handler
// that calls this still has its window.
void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    m_bEnded = true;
    if (m_hWnd)
        m_hWnd->hide();
    if (m_pLoop)
        m_pLoop->quit();
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) { }

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return dx.Failed() ? FALSE : TRUE;
}
void CDialog::OnOK()
{
    // Failed validation leaves the dialog open.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::NextDlgCtrl() const
{
    if (CWnd* next = GetNextDlgTabItem(GetFocus(), FALSE))
        next->SetFocus();
}

void CDialog::PrevDlgCtrl() const
{
    if (CWnd* prev = GetNextDlgTabItem(GetFocus(), TRUE))
        prev->SetFocus();
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (pWndCtrl)
        pWndCtrl->SetFocus();
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // OnInitDialog's value becomes the result of SendMessage, by which CreateFromTemplate decides
    // on the first focus.
    if (message == WM_INITDIALOG) {
        *pResult = OnInitDialog();
        return TRUE;
    }
    // A modal window destroyed from outside (its owner went) ends its loop.
    if (message == WM_DESTROY && m_pLoop) {
        // The result is left alone, so DoModal returns -1 if EndDialog never ran.
        m_bEnded = true;
        m_pLoop->quit();
    }
    return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN || (pMsg->wParam != VK_RETURN && pMsg->wParam != VK_ESCAPE))
        return CWnd::PreTranslateMessage(pMsg);
    CWnd* target = FromHandle(pMsg->hwnd);
    std::weak_ptr<bool> alive = AliveToken();
    UINT code = 0;
    if (target && target != this) {
        // The focused control is asked first, so one that wants Enter or Escape for itself
        // receives the key normally.
        code = UINT(target->SendMessage(WM_GETDLGCODE, pMsg->wParam, LPARAM(pMsg)));
        if (alive.expired())
            return TRUE;
        if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
            return FALSE;
    }
    if (pMsg->wParam == VK_ESCAPE) {
        CWnd* cancel = GetDlgItem(IDCANCEL);
        // A disabled Cancel button swallows Escape; with no such button the command is still sent,
        // with a null handle.
        if (cancel && !cancel->IsWindowEnabled())
            return TRUE;
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(cancel ? cancel->GetSafeHwnd() : nullptr));
        return TRUE;
    }
    // Enter: the focused push button, else the default button.
    if (target && target != this && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        SendMessage(WM_COMMAND, MAKEWPARAM(UINT(target->GetDlgCtrlID()), BN_CLICKED), LPARAM(target->GetSafeHwnd()));
        return TRUE;
    }
    CWnd* def = GetDlgItem(int(m_nDefID));
    if (def && !def->IsWindowEnabled()) {
        // The key is consumed, so Enter cannot set off a disabled default command.
        MessageBeep(0);
        return TRUE;
    }
    SendMessage(WM_COMMAND, MAKEWPARAM(m_nDefID, BN_CLICKED), LPARAM(def ? def->GetSafeHwnd() : nullptr));
    return TRUE;
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The base goes first, so a command handled there never reaches OnOK or OnCancel.
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    UINT code = HIWORD(wParam);
    // Other notifications from a control that has the id IDOK or IDCANCEL must not close the
    // dialog.
    if (code != BN_CLICKED)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: return FALSE;
    }
}

// Closing takes the same route as Cancel, so a handler for that command sees both; unlike Escape,
// it does not look at whether the button is enabled.
void CDialog::OnClose() { SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }
