#pragma once
// For targets that run a dialog on the input: Qt and an owner window set up once.

#include <functional>

class CDialog;

namespace fuzz {

// An offscreen QApplication and the program folder pointed at the scratch folder (dialogs
// store their column widths there). Call from LLVMFuzzerInitialize; dialogs run ownerless.
void StartWidgets(int* argc, char*** argv);

// Runs the dialog modally: body sees it initialised and shown, and may call its OnOK.
int RunModal(CDialog& dialog, const std::function<void(CDialog&)>& body);

} // namespace fuzz
