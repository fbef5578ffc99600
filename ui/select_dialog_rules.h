// The rules of the choice dialog (TSelectDialog) without its window: which
// button and check box a preselection means, the answer number and where
// the buttons go.
#pragma once

#include <vector>

namespace sv {

// Bit 8 of a preselection ticks the check box.
inline constexpr int kSelectOptionBit = 0x100;

struct TSelectPreset {
  int Button = -1;  // the answer button that gets the focus; -1 none
  bool Checked = false;
};
// The answer buttons are numbered 0 .. button_count - 1: any other number
// (after bit 8 is dropped) preselects none, so the cancel button gets the
// focus. A negative preselection ticks nothing.
TSelectPreset SplitPreSelection(int pre_selection, int button_count);

// The dialog's answer: the pressed button's number (-1 when closed
// otherwise), plus 256 for an answer button when the check box is ticked.
int SelectAnswer(int button, bool checked);

// Cell of each button in rows of three, right-aligned: the answer buttons
// in order and, last, the cancel button (index button_count).
struct TGridCell {
  int Row;
  int Column;
};
std::vector<TGridCell> SelectButtonCells(int button_count);

}  // namespace sv
