#pragma once
// A dialog described as a table in code, in dialog units: the dialog's style, size,
// caption and font, and one line per control (class, id, text, position, size, style).
// Dialog units convert to pixels from the dialog font: x * base width / 4, y * base
// height / 8.

#include "platform/win/WinTypes.h"

#include <string>
#include <vector>

namespace win {

struct DialogItemTemplate
{
    std::string className; // "Button", "Edit", "Static", "ComboBox", or a window class
    UINT id = 0;
    std::string text; // GBK
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    DWORD style = 0; // WS_CHILD is implied; WS_VISIBLE is not
    DWORD exStyle = 0;
};

struct DialogTemplate
{
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    std::string caption;  // GBK
    std::string fontFace; // GBK; used with DS_SETFONT
    int fontPoints = 9;
    std::vector<DialogItemTemplate> items;
};

// Reads a binary DLGTEMPLATE (with its controls, if any); false when it is malformed.
bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate& out);

} // namespace win
