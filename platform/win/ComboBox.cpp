/*
 * Runs a combo box on a QComboBox. Methods such as AddString and SetCurSel send CB_ messages that
 * DefWindowProc carries out on the widget, while searches, item data and drop-down queries use the
 * widget directly. In the other direction, Qt signals and the popup overrides become CBN_
 * notifications to the parent. List changes made by message block the combo's signals. Texts are
 * converted between GBK and QString wherever they cross into or out of the widget.
 */
#include "platform/win/ComboBox.h"

#include "platform/text/Gbk.h"
#include "platform/win/DropDownList.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

namespace {

// QComboBox has no signal for its popup opening or closing, so the two virtual methods are
// overridden to report it.
class ComboWidget : public QComboBox
{
public:
    using QComboBox::QComboBox;
    void showPopup() override
    {
        // Sent before the list appears, so a parent that fills the combo in its CBN_DROPDOWN
        // handler has the items in place in time.
        if (CWnd* wnd = CWnd::FromHandle(this))
            wnd->NotifyParentCommand(CBN_DROPDOWN);
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (CWnd* wnd = CWnd::FromHandle(this))
            wnd->NotifyParentCommand(CBN_CLOSEUP);
    }
};

// Null when the widget is gone or is no QComboBox, so callers test the result.
QComboBox* Combo(const QPointer<QWidget>& w) { return qobject_cast<QComboBox*>(w.data()); }

} // namespace

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, "ComboBox", "", dwStyle | WS_CHILD, rect, pParentWnd, nID, nullptr);
}

QWidget* CComboBox::CreateWidget(const CREATESTRUCT& cs, QWidget* parent)
{
    auto* combo = new ComboWidget(parent);
    // The low two bits hold the combo kind; flags such as CBS_SORT lie above them and are masked
    // off.
    DWORD kind = DWORD(cs.style) & 3;
    win::SetEditable(combo, kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
    // Otherwise Qt would add typed text to the list when Enter is pressed.
    combo->setInsertPolicy(QComboBox::NoInsert);
    m_nDroppedHeight = cs.cy;
    // Qt emits activated for user choices only, and also when the user picks the item that is
    // already current.
    QObject::connect(combo, &QComboBox::activated, combo, [combo](int) {
        if (CWnd* wnd = CWnd::FromHandle(combo)) {
            wnd->NotifyParentCommand(CBN_SELCHANGE);
            // The CBN_SELCHANGE handler may have destroyed the window, so wnd is not reused.
            if (CWnd* again = CWnd::FromHandle(combo))
                again->NotifyParentCommand(CBN_SELENDOK);
        }
    });
    // A choose-only combo has no line edit, so this must come after SetEditable. textEdited stays
    // silent when the program sets the text, unlike textChanged.
    if (QLineEdit* edit = combo->lineEdit()) {
        QObject::connect(edit, &QLineEdit::textEdited, combo, [combo] {
            if (CWnd* wnd = CWnd::FromHandle(combo))
                wnd->NotifyParentCommand(CBN_EDITCHANGE);
        });
    }
    return combo;
}

void CComboBox::ApplyStyle(DWORD, DWORD dwNewStyle)
{
    if (m_hWnd)
        m_hWnd->setFocusPolicy((dwNewStyle & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
}

int CComboBox::GetFieldHeight() const
{
    QFontMetrics fm(m_hWnd ? m_hWnd->font() : QFont());
    // A font 12 high gives 18 and is raised to 20; one 16 high gives 22.
    return std::max(20, fm.height() + 6);
}

void CComboBox::AdjustWindowSize(int&, int& cy)
{
    // cy comes in as the height of the open list and leaves as the field height. With cy 200 and a
    // font 14 high, the field is 20, an item is 16, and (200 - 20) / 16 shows 11 rows.
    m_nDroppedHeight = cy;
    int field = GetFieldHeight();
    cy = field;
    if (QComboBox* combo = Combo(m_hWnd)) {
        int itemHeight = std::max(1, QFontMetrics(combo->font()).height() + 2);
        combo->setMaxVisibleItems(std::max(1, (m_nDroppedHeight - field) / itemHeight));
    }
}

void CComboBox::ApplyText(const std::string& text)
{
    QComboBox* combo = Combo(m_hWnd);
    if (!combo)
        return;
    QString s = text::ToQString(text);
    if (combo->isEditable()) {
        combo->setEditText(s);
    } else {
        // MatchFixedString ignores case. Without a match the index is -1, which clears the
        // selection.
        int i = combo->findText(s, Qt::MatchFixedString);
        combo->setCurrentIndex(i);
    }
}

std::string CComboBox::ReadText() const
{
    QComboBox* combo = Combo(m_hWnd);
    if (!combo)
        return m_strText;
    return text::FromQString(combo->currentText());
}

int CComboBox::AddString(std::string_view text)
{
    // A string_view need not end in a zero byte, but the message handler reads a C string.
    std::string copy(text);
    return int(SendMessage(CB_ADDSTRING, 0, LPARAM(copy.c_str())));
}

int CComboBox::InsertString(int nIndex, std::string_view text)
{
    std::string copy(text);
    return int(SendMessage(CB_INSERTSTRING, WPARAM(nIndex), LPARAM(copy.c_str())));
}

int CComboBox::DeleteString(UINT nIndex) { return int(SendMessage(CB_DELETESTRING, nIndex, 0)); }
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT, 0, 0); }
int CComboBox::GetCount() const { return int(const_cast<CComboBox*>(this)->SendMessage(CB_GETCOUNT, 0, 0)); }
int CComboBox::GetCurSel() const { return int(const_cast<CComboBox*>(this)->SendMessage(CB_GETCURSEL, 0, 0)); }
int CComboBox::SetCurSel(int nSelect) { return int(SendMessage(CB_SETCURSEL, WPARAM(nSelect), 0)); }

int CComboBox::GetLBText(int nIndex, std::string& text) const
{
    QComboBox* combo = Combo(m_hWnd);
    if (!combo || nIndex < 0 || nIndex >= combo->count()) {
        text.clear();
        return CB_ERR;
    }
    text = text::FromQString(combo->itemText(nIndex));
    // The length is in GBK bytes, so a Chinese character counts as two.
    return int(text.size());
}

std::string CComboBox::GetLBText(int nIndex) const
{
    std::string s;
    GetLBText(nIndex, s);
    return s;
}

int CComboBox::GetLBTextLen(int nIndex) const
{
    std::string s;
    return GetLBText(nIndex, s);
}

int CComboBox::FindString(int nStartAfter, std::string_view prefix) const
{
    QComboBox* combo = Combo(m_hWnd);
    if (!combo)
        return CB_ERR;
    int n = combo->count();
    for (int k = 1; k <= n; ++k) {
        // Starts after nStartAfter and wraps round, testing that item last: with 5 items and start
        // 3 the order is 4, 0, 1, 2, 3. A negative start goes from 0 upwards. An empty list never
        // enters the loop, so there is no division by zero.
        int i = (nStartAfter + k + n) % n;
        if (nStartAfter < 0)
            i = k - 1;
        std::string item = text::FromQString(combo->itemText(i));
        if (item.size() >= prefix.size() && text::EqualsNoCase(std::string_view(item).substr(0, prefix.size()), prefix))
            return i;
    }
    return CB_ERR;
}

int CComboBox::FindStringExact(int nIndexStart, std::string_view text) const
{
    QComboBox* combo = Combo(m_hWnd);
    if (!combo)
        return CB_ERR;
    int n = combo->count();
    for (int k = 1; k <= n; ++k) {
        int i = nIndexStart < 0 ? k - 1 : (nIndexStart + k) % n;
        if (text::EqualsNoCase(text::FromQString(combo->itemText(i)), text))
            return i;
    }
    return CB_ERR;
}

int CComboBox::SelectString(int nStartAfter, std::string_view prefix)
{
    int i = FindString(nStartAfter, prefix);
    if (i != CB_ERR)
        SetCurSel(i);
    return i;
}

int CComboBox::SetItemData(int nIndex, UINT_PTR data)
{
    QComboBox* combo = Combo(m_hWnd);
    if (!combo || nIndex < 0 || nIndex >= combo->count())
        return CB_ERR;
    combo->setItemData(nIndex, QVariant::fromValue<qulonglong>(data), Qt::UserRole);
    return 0;
}

UINT_PTR CComboBox::GetItemData(int nIndex) const
{
    QComboBox* combo = Combo(m_hWnd);
    // As an unsigned value CB_ERR has every bit set, so stored data of that value looks the same
    // as a failure.
    if (!combo || nIndex < 0 || nIndex >= combo->count())
        return UINT_PTR(CB_ERR);
    // An item that was never given data reads as 0.
    return UINT_PTR(combo->itemData(nIndex, Qt::UserRole).toULongLong());
}

BOOL CComboBox::GetDroppedState() const
{
    QComboBox* combo = Combo(m_hWnd);
    return combo && combo->view() && combo->view()->isVisible();
}

void CComboBox::ShowDropDown(BOOL bShowIt)
{
    if (QComboBox* combo = Combo(m_hWnd)) {
        if (bShowIt)
            combo->showPopup();
        else
            combo->hidePopup();
    }
}

void CComboBox::GetDroppedControlRect(LPRECT lprect) const
{
    if (!lprect)
        return;
    GetWindowRect(lprect);
    // Stretches the closed rectangle downwards: top 100, bottom 120 and a dropped height of 200
    // give bottom 300. The maximum keeps it from becoming smaller than the field.
    lprect->bottom = lprect->top + std::max(m_nDroppedHeight, int(lprect->bottom - lprect->top));
}

BOOL CComboBox::LimitText(int nMaxChars)
{
    QComboBox* combo = Combo(m_hWnd);
    if (!combo || !combo->lineEdit())
        return FALSE;
    // Zero or less restores 32767, the default of QLineEdit.
    combo->lineEdit()->setMaxLength(nMaxChars <= 0 ? 32767 : nMaxChars);
    return TRUE;
}

LRESULT CComboBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    QComboBox* combo = Combo(m_hWnd);
    if (!combo)
        return CWnd::DefWindowProc(message, wParam, lParam);
    switch (message) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        std::string item = lParam ? reinterpret_cast<const char*>(lParam) : "";
        int at = message == CB_INSERTSTRING ? int(wParam) : combo->count();
        // A sorted add goes behind items that compare equal: "B" added to "a", "C" lands at 1.
        // CB_INSERTSTRING keeps the caller's index even with CBS_SORT.
        if (message == CB_ADDSTRING && (m_dwStyle & CBS_SORT)) {
            at = 0;
            while (at < combo->count() && text::CompareNoCase(text::FromQString(combo->itemText(at)), item) <= 0)
                ++at;
        }
        // Index -1, or one past the end, appends.
        if (at < 0 || at > combo->count())
            at = combo->count();
        QSignalBlocker block(combo);
        // Qt makes the first item of an empty combo the current one, which in an editable
        // combo also replaces the box's text: no item is chosen until the program or the
        // user chooses, and the box keeps what it held.
        const QString boxText = combo->currentText();
        combo->insertItem(at, text::ToQString(item));
        if (combo->count() == 1) {
            combo->setCurrentIndex(-1);
            if (combo->isEditable())
                combo->setEditText(boxText);
        }
        return at;
    }
    case CB_DELETESTRING: {
        int i = int(wParam);
        if (i < 0 || i >= combo->count())
            return CB_ERR;
        QSignalBlocker block(combo);
        combo->removeItem(i);
        return combo->count();
    }
    case CB_RESETCONTENT: {
        QSignalBlocker block(combo);
        combo->clear();
        return 0;
    }
    case CB_GETCOUNT: return combo->count();
    case CB_GETCURSEL: return combo->currentIndex() < 0 ? CB_ERR : combo->currentIndex();
    case CB_SETCURSEL: {
        int i = int(wParam);
        QSignalBlocker block(combo);
        // SetCurSel(-1) comes here too: it clears the selection and the edit text, and still
        // returns CB_ERR.
        if (i < 0 || i >= combo->count()) {
            combo->setCurrentIndex(-1);
            if (combo->isEditable())
                combo->setEditText(QString());
            return CB_ERR;
        }
        combo->setCurrentIndex(i);
        return i;
    }
    case CB_GETLBTEXT: {
        std::string s;
        if (GetLBText(int(wParam), s) == CB_ERR || !lParam)
            return CB_ERR;
        // The caller's buffer must have room for GetLBTextLen plus one byte for the final zero.
        std::memcpy(reinterpret_cast<char*>(lParam), s.c_str(), s.size() + 1);
        return LRESULT(s.size());
    }
    case CB_FINDSTRINGEXACT:
        return FindStringExact(int(wParam), lParam ? reinterpret_cast<const char*>(lParam) : "");
    case WM_GETDLGCODE:
        // An open list keeps Enter and Escape for itself.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (GetDroppedState() ? DLGC_WANTALLKEYS : 0);
    default: break;
    }
    // The base class handles the focus change before the parent is told of it.
    LRESULT r = CWnd::DefWindowProc(message, wParam, lParam);
    if (message == WM_SETFOCUS)
        NotifyParentCommand(CBN_SETFOCUS);
    else if (message == WM_KILLFOCUS)
        NotifyParentCommand(CBN_KILLFOCUS);
    return r;
}
