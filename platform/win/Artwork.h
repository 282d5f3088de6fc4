#pragma once
// The main program's own pictures, compiled into the library: the toolbar button image
// (bitmap 135, 16 x 16 on white), the tree image strip (bitmap 139, 16 x 15 images on
// white: closed folder, open folder, record) and the program icon (128).

#include <QIcon>

namespace win {

constexpr unsigned IDB_TOOLBAR_IMAGE = 135;
constexpr unsigned IDB_TREE_IMAGES = 139;
constexpr unsigned IDR_PROGRAM_ICON = 128;

// Registers the pictures above for the main program's module; safe to call more than once.
void RegisterProgramArtwork();
// The program icon in all its sizes, for windows.
QIcon ProgramIcon();

} // namespace win
