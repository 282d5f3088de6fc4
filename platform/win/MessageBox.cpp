#include "platform/win/MessageBox.h"

#include "platform/text/Gbk.h"
#include "platform/win/Hooks.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Styles.h"
#include "platform/win/Wnd.h"
#include "platform/win/WndBridge.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <vector>

namespace {

std::string& Title()
{
    static std::string title;
    return title;
}

// The buttons of a box type, in their order.
const std::vector<int>& ButtonSet(UINT type)
{
    static const std::vector<std::vector<int>> sets = {
        { IDOK }, { IDOK, IDCANCEL }, { IDABORT, IDRETRY, IDIGNORE }, { IDYES, IDNO, IDCANCEL }, { IDYES, IDNO },
        { IDRETRY, IDCANCEL },
    };
    UINT kind = type & MB_TYPEMASK;
    return kind < sets.size() ? sets[kind] : sets[0];
}

// The default answer of a box nobody can see: its default button.
int DefaultAnswer(UINT type)
{
    const std::vector<int>& set = ButtonSet(type);
    size_t def = (type & MB_DEFMASK) >> 8;
    return set[def < set.size() ? def : 0];
}

// The answer of a box ended without a choice (the program closes): the one that does
// nothing, where the box offers one.
int CancelAnswer(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNO: return IDNO;
    default: return IDOK;
    }
}

// The text with a zero-width break allowed every so often inside a long run without blanks
// (a path, a long identifier), so that word wrapping can always keep it inside the box.
QString WithBreaks(const QString& text)
{
    constexpr int kLongestRun = 40;
    QString out;
    out.reserve(text.size() + text.size() / kLongestRun);
    int run = 0;
    for (QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongestRun && !c.isLowSurrogate()) {
            out += QChar(0x200B);
            run = 1;
        }
        out += c;
    }
    return out;
}

} // namespace

namespace {
thread_local win::HeldMessages* t_holder = nullptr;
}

win::HeldMessages::HeldMessages()
    : m_bOuter(t_holder == nullptr)
{
    if (m_bOuter)
        t_holder = this;
}

win::HeldMessages::~HeldMessages()
{
    if (!m_bOuter)
        return;
    t_holder = nullptr;
    // Held within one call of its owner (a save), so the owner is still there.
    for (Held& h : m_held)
        ShowMessageBox(h.owner, h.text, h.caption.c_str(), h.type);
}

void win::SetAppTitle(std::string_view gbkTitle) { Title() = std::string(gbkTitle); }
const std::string& win::GetAppTitle() { return Title(); }

int win::ShowMessageBox(CWnd* pOwner, std::string_view text, const char* lpszCaption, UINT nType)
{
    MessageBoxRequest request { pOwner, std::string(text), lpszCaption ? std::string(lpszCaption) : Title(), nType };
    if (t_holder && (nType & MB_TYPEMASK) == MB_OK) {
        t_holder->m_held.push_back({ pOwner, std::move(request.text), std::move(request.caption), nType });
        return IDOK;
    }
    if (ClosePending())
        return CancelAnswer(nType);
    bool cancelled = false;
    if (GetHooks().messageBox) {
        NestedLoop nested([&cancelled] { cancelled = true; });
        int answer = GetHooks().messageBox(request);
        return cancelled ? CancelAnswer(nType) : answer;
    }
    int fallback = DefaultAnswer(nType);
    if (IsHeadless()) {
        std::fprintf(stderr, "unanswered message box: %s\n", text::ToUtf8Lenient(request.text).c_str());
        return fallback;
    }

    std::vector<std::pair<QAbstractButton*, int>> made;
    std::unique_ptr<QMessageBox> box
        = BuildMessageBox(CWndBridge::OwnerWindow(pOwner ? pOwner->GetSafeHwnd() : nullptr), request, made);
    {
        NestedLoop nested([&] {
            cancelled = true;
            box->reject();
        });
        box->exec();
    }
    if (cancelled)
        return CancelAnswer(nType);
    for (auto& [button, id] : made)
        if (box->clickedButton() == button)
            return id;
    const std::vector<int>& set = ButtonSet(nType);
    return set.back() == IDCANCEL || set.size() == 1 ? set.back() : fallback;
}

std::unique_ptr<QMessageBox> win::BuildMessageBox(QWidget* parent, const MessageBoxRequest& request,
                                                  std::vector<std::pair<QAbstractButton*, int>>& made)
{
    const UINT nType = request.type;
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(text::ToQString(request.caption));
    box->setTextFormat(Qt::PlainText);
    box->setText(WithBreaks(text::ToQString(request.text)));
    // A long text (a statement and the engine's error) wraps inside the box instead of
    // stretching it past the screen.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        label->setWordWrap(true);
    switch (nType & MB_ICONMASK) {
    case MB_ICONERROR: box->setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box->setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box->setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box->setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct Choice
    {
        int id;
        const char16_t* label;
    };
    static const Choice labels[] = { { IDOK, u"确定" },     { IDCANCEL, u"取消" }, { IDYES, u"是(&Y)" },
                                     { IDNO, u"否(&N)" },   { IDABORT, u"中止(&A)" }, { IDRETRY, u"重试(&R)" },
                                     { IDIGNORE, u"忽略(&I)" } };
    const std::vector<int>& set = ButtonSet(nType);
    const int fallback = DefaultAnswer(nType);
    made.clear();
    for (int id : set) {
        for (const Choice& c : labels) {
            if (c.id != id)
                continue;
            QPushButton* b = box->addButton(QString::fromUtf16(c.label),
                                            id == IDCANCEL || id == IDNO ? QMessageBox::RejectRole
                                                                         : QMessageBox::AcceptRole);
            made.emplace_back(b, id);
            if (id == fallback)
                box->setDefaultButton(b);
            if (id == IDCANCEL || (set.size() == 1))
                box->setEscapeButton(b);
        }
    }
    // A short text would make the box narrower than its caption, which the title bar then
    // cuts: the box is kept as wide as the caption beside the bar's icon and buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        const int titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle()) + 110;
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                      1, grid->columnCount());
    }
    return box;
}

int AfxMessageBox(std::string_view text, UINT nType, UINT)
{
    if ((nType & MB_ICONMASK) == 0) {
        UINT kind = nType & MB_TYPEMASK;
        nType |= (kind == MB_YESNO || kind == MB_YESNOCANCEL) ? MB_ICONQUESTION : MB_ICONEXCLAMATION;
    }
    return win::ShowMessageBox(CWnd::GetActiveWindow(), text, nullptr, nType);
}

int MessageBox(HWND hWnd, std::string_view text, const char* lpszCaption, UINT uType)
{
    return win::ShowMessageBox(CWnd::FromHandle(hWnd), text, lpszCaption, uType);
}
