#pragma once
// Opening a link of the window toolkit: only http, https and mailto links open, through
// the layer's URL hook; nothing is handed to a command line.

#include <string>

namespace ui {

bool IsOpenableLink(const std::string& url);
// True when the link was opened.
bool OpenLink(const std::string& url);

} // namespace ui
