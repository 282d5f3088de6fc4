#pragma once
// The drop-down list of a combo box that offers a handful of names (the grid's combo cells):
// every option whole, on a line of its own, as many at once as the screen holds.

class QComboBox;

namespace win {

// Call after the options are added.
void ShowWholeOptions(QComboBox* box);

} // namespace win
