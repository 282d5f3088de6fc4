#pragma once
// For targets that run a dialog on the input: Qt and an owner window set up once.

#include <functional>

class CDialog;
class CWnd;

namespace fuzz {

// An offscreen QApplication, the program folder pointed at the scratch folder (dialogs
// store their column widths there) and an owner window. Call from LLVMFuzzerInitialize.
CWnd* StartWidgets(int* argc, char*** argv);

// Runs the dialog modally: body sees it initialised and shown, and may call its OnOK.
int RunModal(CDialog& dialog, const std::function<void(CDialog&)>& body);

} // namespace fuzz
