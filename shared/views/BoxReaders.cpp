#include "shared/views/BoxReaders.h"

#include "platform/text/Numbers.h"
#include "platform/win/Wnd.h"
#include "shared/db/TimeText.h"

#include <QLineEdit>

void RefuseBox(CWnd& dlg, UINT id, const std::string& message)
{
    dlg.MessageBox(message);
    if (CWnd* box = dlg.GetDlgItem(int(id))) {
        box->SetFocus();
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
    const std::string text = dlg.GetDlgItemText(int(id));
    if (text::ReadWholeNumber(text, value))
        return true;
    RefuseBox(dlg, id, RefusalText(label, text, "不是整数，或超出范围 (-2147483648 到 2147483647)。"));
    return false;
}

bool ReadMoneyBox(CWnd& dlg, UINT id, const std::string& label, double& value)
{
    const std::string text = dlg.GetDlgItemText(int(id));
    if (text::ReadMoney(text, value))
        return true;
    RefuseBox(dlg, id, RefusalText(label, text, "不是金额：须为一个数 (如 1234.56)，整数部分不超过 13 位。"));
    return false;
}

bool ReadNumberBox(CWnd& dlg, UINT id, const std::string& label, double& value)
{
    const std::string text = dlg.GetDlgItemText(int(id));
    if (text::ReadNumber(text, value))
        return true;
    RefuseBox(dlg, id, RefusalText(label, text, "不是一个数 (如 1234.56)。"));
    return false;
}

bool ReadTimeBox(CWnd& dlg, UINT id, const std::string& label, std::string& value)
{
    std::string text = dlg.GetDlgItemText(int(id));
    const size_t first = text.find_first_not_of(" \t");
    const std::string trimmed = first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t") - first + 1);
    if (timetext::IsStamp(trimmed) || trimmed.empty()) {
        value = trimmed;
        if (trimmed != text) // what is shown is what is stored
            dlg.SetDlgItemText(int(id), trimmed);
        return true;
    }
    RefuseBox(dlg, id, RefusalText(label, text, "不是时间：须如 2008-05-01 或 2008-05-01 14:30:00。"));
    return false;
}
