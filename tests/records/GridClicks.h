#pragma once
// Mouse input on a grid cell as a user gives it, for the record view tests.

#include "platform/win/GridCtrl.h"

#include <QTest>
#include <QWidget>

namespace gridclicks {

inline QPoint CellCentre(CGridCtrl& grid, int row, int col)
{
    CRect r;
    grid.GetCellRect(row, col, &r);
    return grid.GetCellWidget()->mapFrom(grid.GetSafeHwnd(), QPoint(r.CenterPoint().x, r.CenterPoint().y));
}

inline void Click(CGridCtrl& grid, int row, int col = 1, Qt::MouseButton button = Qt::LeftButton,
    Qt::KeyboardModifiers mods = {})
{
    QTest::mouseClick(grid.GetCellWidget(), button, mods, CellCentre(grid, row, col));
}

inline void DoubleClick(CGridCtrl& grid, int row, int col = 1)
{
    QTest::mouseDClick(grid.GetCellWidget(), Qt::LeftButton, {}, CellCentre(grid, row, col));
}

} // namespace gridclicks
