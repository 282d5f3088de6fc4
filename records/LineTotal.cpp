/*
 * Reads the number boxes of a line, then either writes their total into the dialog or hands the
 * numbers to the caller.
 */
#include "records/LineTotal.h"

#include "platform/text/Numbers.h"
#include "platform/win/Wnd.h"
#include "shared/views/BoxReaders.h"

namespace {

bool ReadFactors(CWnd& dlg, const LineBoxes& boxes, LineNumbers& numbers)
{
    // Stops at the first refused box, so the later ones are not read.
    return ReadMoneyBox(dlg, boxes.price, "价格", numbers.price)
        && ReadWholeNumberBox(dlg, boxes.quantity, "数量", numbers.quantity)
        && ReadMoneyBox(dlg, boxes.carriage, "运费", numbers.carriage);
}

} // namespace

void ComputeLineTotal(CWnd& dlg, const LineBoxes& boxes)
{
    LineNumbers n;
    if (!ReadFactors(dlg, boxes, n))
        return;
    // Price 19.9, quantity 3 and carriage 10 give 69.70.
    const double total = n.carriage + n.quantity * n.price;
    if (!text::IsMoney(total)) {
        RefuseBox(
            dlg, boxes.price, RefusalText("合计", text::FormatShortest(total), "超出金额的范围，不能计算。"));
        return;
    }
    dlg.SetDlgItemText(int(boxes.total), text::FormatMoney(total));
}

bool ReadLineNumbers(CWnd& dlg, const LineBoxes& boxes, LineNumbers& numbers)
{
    // The total is taken from its box, not recomputed, so a hand-typed amount is kept.
    return ReadFactors(dlg, boxes, numbers) && ReadMoneyBox(dlg, boxes.total, "合计", numbers.total);
}
