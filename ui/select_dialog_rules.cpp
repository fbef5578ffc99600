/*
 * Widget-free rules behind TSelectDialog.
 */
#include "ui/select_dialog_rules.h"

namespace sv {

TSelectPreset SplitPreSelection(int pre_selection, int button_count) {
  TSelectPreset preset;
  if (pre_selection < 0) return preset;
  preset.Checked = (pre_selection & kSelectOptionBit) != 0;
  // For example, 0x102 with three buttons gives ticked and button 2; 0x103 gives ticked and no
  // button.
  const int button = pre_selection & ~kSelectOptionBit;
  preset.Button = button < button_count ? button : -1;
  return preset;
}

int SelectAnswer(int button, bool checked) {
  if (button < 0) return -1;
  return checked ? button + 256 : button;
}

std::vector<TGridCell> SelectButtonCells(int button_count) {
  const int total = button_count + 1;
  const int rows = (total + 2) / 3;
  const int last_row_count = total - (rows - 1) * 3;
  std::vector<TGridCell> cells;
  for (int i = 0; i < total; ++i) {
    const int row = i / 3;
    // With four answers there are five cells in two rows. The last row holds two cells, shifted
    // one column, at (1,1) and (1,2).
    const int shift = row == rows - 1 ? 3 - last_row_count : 0;
    cells.push_back({row, i % 3 + shift});
  }
  return cells;
}

}  // namespace sv
