#pragma once
// Qt's own texts (the file dialogs' "Save As", "Cancel", "Look in", an edit box's menu) in
// Chinese, as the rest of the program speaks, whatever the desktop's language.

namespace win {

// Installs Qt's Chinese translations from Qt's translations folder; false when they are
// missing (Qt then speaks English). Call once, after the application object exists.
bool InstallQtTranslations();

} // namespace win
