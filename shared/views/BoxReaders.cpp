/*
 * Turns the text of a dialog box into the value a field stores, and refuses text that does not
 * fit. Each public reader gives ReadBox a lambda that parses the text into the caller's variable;
 * when the lambda returns false, ReadBox joins label, text and reason with RefusalText and passes
 * the message to RefuseBox. The time and month readers also write the normalised text back into
 * the box.
 */
#include "shared/views/BoxReaders.h"

#include "platform/text/Numbers.h"
#include "platform/win/Wnd.h"
#include "shared/db/TimeText.h"

#include <QLineEdit>

#include <algorithm>

namespace {

// Reads box id with read(text); false after refusing the text with `why`.
template <class Read> bool ReadBox(CWnd& dlg, UINT id, const std::string& label, const char* why, Read read)
{
    const std::string text = dlg.GetDlgItemText(int(id));
    if (read(text))
        return true;
    RefuseBox(dlg, id, RefusalText(label, text, why));
    return false;
}

} // namespace

void RefuseBox(CWnd& dlg, UINT id, const std::string& message)
{
    dlg.MessageBox(message);
    if (CWnd* box = dlg.GetDlgItem(int(id))) {
        box->SetFocus();
        // A box that is not a line edit gives null here: it gets the focus but no selection.
        if (auto* line = qobject_cast<QLineEdit*>(box->m_hWnd.data()))
            line->selectAll();
    }
}

std::string RefusalText(const std::string& label, const std::string& text, const char* why)
{
    return "字段 " + label + " 的值 \"" + text + "\" " + why;
}

bool ReadWholeNumberBox(CWnd& dlg, UINT id, const std::string& label, int& value)
{
    return ReadBox(dlg, id, label, kNotWholeNumber,
        [&](const std::string& t) { return text::ReadWholeNumber(t, value); });
}

bool ReadMoneyBox(CWnd& dlg, UINT id, const std::string& label, double& value)
{
    return ReadBox(
        dlg, id, label, kNotMoney, [&](const std::string& t) { return text::ReadMoney(t, value); });
}

bool ReadNumberBox(CWnd& dlg, UINT id, const std::string& label, double& value)
{
    return ReadBox(
        dlg, id, label, kNotNumber, [&](const std::string& t) { return text::ReadNumber(t, value); });
}

bool ReadTimeBox(CWnd& dlg, UINT id, const std::string& label, std::string& value)
{
    return ReadBox(
        dlg, id, label, "不是时间：须如 2008-05-01 或 2008-05-01 14:30:00。", [&](const std::string& t) {
            const size_t first = t.find_first_not_of(" \t");
            // For " 2008-05-01 " first is 1 and the last non-blank is 10, so 10 characters are
            // kept.
            const std::string trimmed
                = first == std::string::npos ? "" : t.substr(first, t.find_last_not_of(" \t") - first + 1);
            if (!trimmed.empty() && !timetext::IsStamp(trimmed))
                return false;
            value = trimmed;
            if (trimmed != t) // what is shown is what is stored
                dlg.SetDlgItemText(int(id), trimmed);
            return true;
        });
}

bool ReadMonthBox(CWnd& dlg, UINT id, const std::string& label, std::string& value)
{
    return ReadBox(dlg, id, label, "不是月份：须如 2026-01、2026-1 或年份 2026。", [&](std::string t) {
        // Quotes are dropped before reading, as the searches always dropped them.
        t.erase(std::remove(t.begin(), t.end(), '\''), t.end());
        std::string month;
        // A box holding only blanks or quotes skips the parser and yields an empty month.
        if (t.find_first_not_of(" \t") != std::string::npos && !timetext::ReadMonthOrYear(t, month))
            return false;
        value = month;
        // Compared with the box, not with t: t has lost its quotes, so "'2026-01'" would otherwise
        // stay on show.
        if (month != dlg.GetDlgItemText(int(id))) // what is shown is what is searched for
            dlg.SetDlgItemText(int(id), month);
        return true;
    });
}
