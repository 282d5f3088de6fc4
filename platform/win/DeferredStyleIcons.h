#pragma once
// The style's tool bar and menu bar extension icons (the "more" arrow shown when a bar is
// too narrow for its items) read only when first drawn. Qt's style reads them from image
// files as it makes each bar, and reading any image file loads every image format plugin
// installed (with their libraries) to ask whether it reads the format; deferred, the
// frame's menu bar costs none of that before the login has painted, and the arrow looks
// the same when it shows.

namespace win {

// Puts the application's style behind a proxy that defers those icons. Call once, after
// the application object exists and before any window is made.
void InstallDeferredStyleIcons();

} // namespace win
