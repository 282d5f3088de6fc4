#pragma once
// What the combo control and the grid's combo cells share: an editable box keeps what is
// typed, and the drop-down list of a box that offers a handful of names shows every option
// whole, on a line of its own, as many at once as the screen holds.

class QComboBox;

namespace win {

// Makes the box editable or not. What is typed into an editable one stays as typed: Qt
// would complete it to the first option it begins (in any case), and that option would be
// stored without the user choosing it.
void SetEditable(QComboBox* box, bool editable);

// Call after the options are added.
void ShowWholeOptions(QComboBox* box);

} // namespace win
