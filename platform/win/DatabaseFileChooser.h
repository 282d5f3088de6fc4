#pragma once
// Answers the data layer's "choose a database file" request with an open-file dialog, so
// the data-source command can offer the user a file without the data layer opening a window.

namespace win {

// Installs the chooser; the main program calls it once at start-up.
void InstallDatabaseFileChooser();

} // namespace win
