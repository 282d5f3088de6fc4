#pragma once
// The column widths of every list, kept in "res\gridpos.ini" of the program folder under a
// key chosen by the list (section = key, value ColumnWidth = "80,120,60"). Lists load them
// after laying out their columns and save them when they close.

#include <string_view>

class CGridCtrl;

// Applies the stored widths: an item below 1 gives 80, above 400 gives 400; extra items
// and a missing file change nothing.
void LoadColumnWidths(CGridCtrl* pGrid, std::string_view key);
// Stores the grid's widths (hidden columns as 0), keeping every other list's section.
void SaveColumnWidths(CGridCtrl* pGrid, std::string_view key);
