/*
 * Window-free message-dialog rules: splitting a "title|message" text, the self-close time, and the
 * fallback caption for each dialog type.
 */
#include "ui/msg_dialog_rules.h"

#include "foundation/unicode.h"

namespace sv {

TTitledText SplitTitledText(std::string_view text) {
  const size_t bar = text.find('|');
  if (bar == std::string_view::npos) return {"", std::string(text)};
  return {std::string(text.substr(0, bar)), std::string(text.substr(bar + 1))};
}

int MsgDialogTimeout(TMsgDialogType type, int delay, std::string_view message) {
  if (delay > 0) return delay * 1000;
  if (type == TMsgDialogType::mdtCustom)
    return static_cast<int>(Utf8Length(message)) * 120 + 2000;
  return 0;
}

std::string DefaultMsgCaption(TMsgDialogType type) {
  switch (type) {
    case TMsgDialogType::mdtWarning: return "Warning";
    case TMsgDialogType::mdtError:
    case TMsgDialogType::mdtConfirmError:
    case TMsgDialogType::mdtConfirmRetry: return "Error";
    case TMsgDialogType::mdtInformation: return "Information";
    case TMsgDialogType::mdtCustom: return "";
    // Covers mdtConfirm, mdtConfirmCancel and mdtConfirmYesNo.
    default: return "Confirm";
  }
}

}  // namespace sv
