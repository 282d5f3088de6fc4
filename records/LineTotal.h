#pragma once
// The number boxes of an order or purchase line and its "合计".

#include "platform/win/WinTypes.h"

class CWnd;

struct LineBoxes
{
    UINT price;
    UINT quantity;
    UINT carriage;
    UINT total;
};

// "合计": carriage + quantity × price into the total box, two decimals rounded as money.
// A blank box counts as 0; a box holding no number, or a total too large for an amount, is
// refused with a message and the total box keeps its text.
void ComputeLineTotal(CWnd& dlg, const LineBoxes& boxes);

struct LineNumbers
{
    double price = 0;
    double carriage = 0;
    double total = 0;
    int quantity = 0;
};
// The four boxes as OK stores them; false after refusing one.
bool ReadLineNumbers(CWnd& dlg, const LineBoxes& boxes, LineNumbers& numbers);
