/*
 * Runs an edit control on a QLineEdit or, with ES_MULTILINE, on a QPlainTextEdit, and translates
 * between the GBK byte offsets and "\r\n" breaks that callers use and the UTF-16 positions and
 * "\n" breaks of the widgets. CreateWidget picks the widget and connects its signals, which find
 * the CEdit again through CWnd::FromHandle to set the modified flag and send EN_CHANGE. The other
 * methods look at the type of m_hWnd to choose the matching Qt call. m_bApplying is up while
 * ApplyText sets the text, so a multi-line edit does not take that for a user's change.
 */
#include "platform/win/Edit.h"

#include "platform/text/Gbk.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Character index in the decoded text of a byte offset in its GBK form.
int CharIndex(const std::string& gbk, int byteOffset)
{
    if (byteOffset < 0)
        return -1;
    // An offset past the end counts as the end. Decoding the bytes before it and counting gives
    // the index: in "中a", three bytes long, offset 2 gives 1 and offset 3 gives 2.
    size_t n = std::min(size_t(byteOffset), gbk.size());
    return int(text::ToQString(std::string_view(gbk).substr(0, n)).size());
}

// The reverse of CharIndex: encodes the characters before charIndex and counts their bytes, so
// index 1 in "中a" gives 2. A negative index counts as 0.
int ByteOffset(const QString& s, int charIndex)
{
    return int(text::FromQString(s.left(std::max(0, charIndex))).size());
}

// The text of a multi-line edit with "\n" between its lines. toPlainText() would also turn
// no-break spaces into blanks and line separators into line breaks, changing text pasted
// from a web page or a document each time it is saved.
QString PlainText(const QPlainTextEdit& edit)
{
    // One separator becomes one "\n", so an index into this string is also a QTextCursor position;
    // GetSel relies on that.
    QString s = edit.document()->toRawText();
    s.replace(QChar::ParagraphSeparator, u'\n');
    return s;
}

QString ToWidget(const std::string& gbk, bool multiLine)
{
    QString s = text::ToQString(gbk);
    if (multiLine)
        s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

} // namespace

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, "Edit", "", dwStyle | WS_CHILD, rect, pParentWnd, nID, nullptr);
}

QWidget* CEdit::CreateWidget(const CREATESTRUCT& cs, QWidget* parent)
{
    DWORD style = DWORD(cs.style);
    if (style & ES_MULTILINE) {
        auto* edit = new QPlainTextEdit(parent);
        // Tab moves on to the next control instead of being typed into the text.
        edit->setTabChangesFocus(true);
        edit->setLineWrapMode((style & (WS_HSCROLL | ES_AUTOHSCROLL)) ? QPlainTextEdit::NoWrap
                                                                      : QPlainTextEdit::WidgetWidth);
        edit->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // textChanged also fires when the program sets the text, hence the m_bApplying test. The
        // flag is set before the parent is told, so its EN_CHANGE handler already sees GetModify()
        // as true.
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] {
            auto* wnd = dynamic_cast<CEdit*>(CWnd::FromHandle(edit));
            if (wnd && !wnd->m_bApplying) {
                wnd->m_bModified = true;
                wnd->NotifyParentCommand(EN_CHANGE);
            }
        });
        return edit;
    }
    auto* edit = new QLineEdit(parent);
    // textEdited does not fire for setText, so text set by ApplyText is not marked as modified,
    // and the setText below does not call this handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& s) {
        auto* wnd = dynamic_cast<CEdit*>(CWnd::FromHandle(edit));
        if (wnd && (wnd->m_dwStyle & (ES_UPPERCASE | ES_LOWERCASE))) {
            QString cased = (wnd->m_dwStyle & ES_UPPERCASE) ? s.toUpper() : s.toLower();
            if (cased != s) {
                // setText moves the cursor to the end; without putting it back, typing in the
                // middle of a word would jump there after a letter is converted.
                int pos = edit->cursorPosition();
                edit->setText(cased);
                edit->setCursorPosition(pos);
            }
        }
        if (wnd)
            wnd->m_bModified = true;
    });
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] {
        // The system reports a change of a single-line edit also when the program set it.
        auto* wnd = dynamic_cast<CEdit*>(CWnd::FromHandle(edit));
        if (wnd && !wnd->m_bCreating)
            wnd->NotifyParentCommand(EN_CHANGE);
    });
    return edit;
}

// Carries over the styles that a living widget can change. Wrapping, scroll bars and the choice
// between one line and many are settled in CreateWidget and are not touched here.
void CEdit::ApplyStyle(DWORD, DWORD dwNewStyle)
{
    bool frame = (dwNewStyle & WS_BORDER) || (m_dwExStyle & WS_EX_CLIENTEDGE);
    Qt::Alignment align = (dwNewStyle & ES_CENTER) ? Qt::AlignHCenter
                          : (dwNewStyle & ES_RIGHT) ? Qt::AlignRight
                                                    : Qt::AlignLeft;
    if (auto* line = qobject_cast<QLineEdit*>(m_hWnd.data())) {
        line->setFrame(frame);
        line->setEchoMode((dwNewStyle & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
        line->setReadOnly((dwNewStyle & ES_READONLY) != 0);
        line->setAlignment(align | Qt::AlignVCenter);
        if (dwNewStyle & ES_NUMBER) {
            // An existing validator is kept, so repeated style changes do not pile up new ones
            // under the widget. The pattern also matches empty text, so the field can be cleared.
            if (!line->validator())
                line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), line));
        } else if (line->validator()) {
            line->setValidator(nullptr);
        }
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(m_hWnd.data())) {
        multi->setFrameStyle(frame ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
        multi->setReadOnly((dwNewStyle & ES_READONLY) != 0);
    }
    // Without WS_TABSTOP the edit is left out of the Tab order but still takes the focus on a
    // click.
    if (m_hWnd)
        m_hWnd->setFocusPolicy((dwNewStyle & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
}

void CEdit::ApplyText(const std::string& text)
{
    // The widgets emit textChanged from within the set call, so the flag has to be up before it
    // and down only after it.
    m_bApplying = true;
    if (auto* line = qobject_cast<QLineEdit*>(m_hWnd.data()))
        line->setText(ToWidget(text, false));
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(m_hWnd.data()))
        multi->setPlainText(ToWidget(text, true));
    m_bApplying = false;
    // Text set by the program counts as unmodified, so this comes after the signals have run.
    m_bModified = false;
}

std::string CEdit::ReadText() const
{
    if (auto* line = qobject_cast<QLineEdit*>(m_hWnd.data()))
        return text::FromQString(line->text());
    if (auto* multi = qobject_cast<QPlainTextEdit*>(m_hWnd.data())) {
        QString s = PlainText(*multi);
        s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        return text::FromQString(s);
    }
    // With no widget there is only the stored text to give.
    return m_strText;
}

// A negative start drops the selection, and a negative end means the end of the text, so SetSel(0,
// -1) selects everything.
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL)
{
    std::string t = ReadText();
    int len = int(text::ToQString(t).size());
    int a = nStartChar < 0 ? -1 : CharIndex(t, nStartChar);
    int b = nEndChar < 0 ? len : CharIndex(t, nEndChar);
    if (auto* line = qobject_cast<QLineEdit*>(m_hWnd.data())) {
        if (a < 0)
            line->deselect();
        else
            line->setSelection(a, b - a);
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(m_hWnd.data())) {
        // Offsets count "\r\n" as two; the widget holds "\n".
        QString full = text::ToQString(t);
        // Takes one off for each line break before the index. In "ab\r\ncd", SetSel(4, 6) gives
        // widget positions 3 and 5, which select "cd" in "ab\ncd".
        auto toWidget = [&](int idx) { return idx - int(full.left(idx).count(QStringLiteral("\r\n"))); };
        QTextCursor c = multi->textCursor();
        if (a < 0) {
            c.clearSelection();
        } else {
            c.setPosition(toWidget(a));
            c.setPosition(toWidget(b), QTextCursor::KeepAnchor);
        }
        // textCursor() returned a copy, so the change shows only once it is set back.
        multi->setTextCursor(c);
    }
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    nStartChar = nEndChar = 0;
    if (auto* line = qobject_cast<QLineEdit*>(m_hWnd.data())) {
        QString s = line->text();
        // With nothing selected selectionStart() is -1, so both ends report the cursor instead.
        int start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        int end = line->hasSelectedText() ? line->selectionEnd() : start;
        nStartChar = ByteOffset(s, start);
        nEndChar = ByteOffset(s, end);
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(m_hWnd.data())) {
        QString s = PlainText(*multi);
        QTextCursor c = multi->textCursor();
        // Undoes what SetSel's toWidget does: position 3 in "ab\ncd" follows "ab\r\n" and gives 4.
        auto bytes = [&](int pos) {
            QString part = s.left(pos);
            part.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
            return int(text::FromQString(part).size());
        };
        nStartChar = bytes(c.selectionStart());
        nEndChar = bytes(c.selectionEnd());
    }
}

void CEdit::ReplaceSel(std::string_view text, BOOL)
{
    // Unlike ApplyText this leaves m_bApplying down, so in a multi-line edit the insertion sets
    // the modified flag and sends EN_CHANGE.
    QString s = ToWidget(std::string(text), IsMultiLine());
    if (auto* line = qobject_cast<QLineEdit*>(m_hWnd.data()))
        line->insert(s);
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(m_hWnd.data()))
        multi->insertPlainText(s);
}

void CEdit::LimitText(int nChars)
{
    // Zero or less lifts the limit. The line edit gets at most 32767, while GetLimitText goes on
    // returning m_nLimit; text already longer than the new maximum is cut by Qt.
    m_nLimit = nChars <= 0 ? 0x7FFFFFFE : UINT(nChars);
    if (auto* line = qobject_cast<QLineEdit*>(m_hWnd.data()))
        line->setMaxLength(int(std::min<UINT>(m_nLimit, 32767)));
}

BOOL CEdit::SetReadOnly(BOOL bReadOnly)
{
    // The result is TRUE even when ModifyStyle reports no change.
    return ModifyStyle(bReadOnly ? 0 : ES_READONLY, bReadOnly ? ES_READONLY : 0) || TRUE;
}

int CEdit::GetLineCount() const
{
    if (auto* multi = qobject_cast<QPlainTextEdit*>(m_hWnd.data()))
        return multi->document()->blockCount();
    return 1;
}

void CEdit::SetPasswordChar(char ch)
{
    // Only zero or non-zero matters here; the character itself is not kept, and Qt picks the mask.
    ModifyStyle(ch ? 0 : ES_PASSWORD, ch ? ES_PASSWORD : 0);
}

void CEdit::Clear()
{
    if (auto* line = qobject_cast<QLineEdit*>(m_hWnd.data()))
        line->del();
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(m_hWnd.data()))
        multi->textCursor().removeSelectedText();
}

void CEdit::Copy()
{
    if (auto* line = qobject_cast<QLineEdit*>(m_hWnd.data()))
        line->copy();
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(m_hWnd.data()))
        multi->copy();
}

void CEdit::Cut()
{
    if (auto* line = qobject_cast<QLineEdit*>(m_hWnd.data()))
        line->cut();
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(m_hWnd.data()))
        multi->cut();
}

void CEdit::Paste()
{
    if (auto* line = qobject_cast<QLineEdit*>(m_hWnd.data()))
        line->paste();
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(m_hWnd.data()))
        multi->paste();
}

BOOL CEdit::Undo()
{
    if (auto* line = qobject_cast<QLineEdit*>(m_hWnd.data())) {
        line->undo();
        return TRUE;
    }
    if (auto* multi = qobject_cast<QPlainTextEdit*>(m_hWnd.data())) {
        multi->undo();
        return TRUE;
    }
    return FALSE;
}

LRESULT CEdit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT r = CWnd::DefWindowProc(message, wParam, lParam);
    switch (message) {
    case WM_GETDLGCODE: {
        // Replaces the base class's answer: the edit wants characters and arrow keys for itself,
        // and the dialog keeps the rest.
        UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // Only Enter is kept from the dialog, so Escape still cancels it.
        if (IsMultiLine() && (m_dwStyle & ES_WANTRETURN) && wParam == VK_RETURN)
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    // The base has handled the focus change by now, so the parent hears of it afterwards.
    case WM_SETFOCUS: NotifyParentCommand(EN_SETFOCUS); break;
    case WM_KILLFOCUS: NotifyParentCommand(EN_KILLFOCUS); break;
    default: break;
    }
    return r;
}
