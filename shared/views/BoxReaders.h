#pragma once
// What the user typed into a dialog's boxes, read as the field stores it. A box that does not
// hold such a value is refused: a message naming the field, then the caret back in the box
// with its text selected. The dialog stays open and the caller writes nothing.

#include "platform/win/WinTypes.h"

#include <string>

class CWnd;

// Shows the message and puts the caret into box id of dlg, its text selected.
void RefuseBox(CWnd& dlg, UINT id, const std::string& message);
// The refusal text for a field: "字段 <label> 的值 "<text>" <why>".
std::string RefusalText(const std::string& label, const std::string& text, const char* why);

// Why a number field refuses a text (after RefusalText's opening).
inline constexpr const char* kNotWholeNumber = "不是整数，或超出范围 (-2147483648 到 2147483647)。";
inline constexpr const char* kNotNumber = "不是一个数 (如 1234.56)。";
inline constexpr const char* kNotMoney = "不是金额：须为一个数 (如 1234.56)，整数部分不超过 13 位。";

// Each reads box id (labelled `label` in the dialog): true with the value, false after
// RefuseBox. A blank number box reads as 0.
bool ReadWholeNumberBox(CWnd& dlg, UINT id, const std::string& label, int& value);
bool ReadMoneyBox(CWnd& dlg, UINT id, const std::string& label, double& value);
bool ReadNumberBox(CWnd& dlg, UINT id, const std::string& label, double& value);
// A date, alone or with its time (timetext::IsStamp), blanks around it dropped; or a blank
// box (no time given, as stored records may hold).
bool ReadTimeBox(CWnd& dlg, UINT id, const std::string& label, std::string& value);
// A month or a year (timetext::ReadMonthOrYear), quotes dropped, shown back as read ("2026-1"
// becomes "2026-01"); or a blank box, an empty value.
bool ReadMonthBox(CWnd& dlg, UINT id, const std::string& label, std::string& value);
