// The rules of the message dialogs that do not need a window: the modal
// results shared by all dialogs, the dialog types, how one text carries
// title and message, and how long a self-closing dialog stays.
#pragma once

#include <string>
#include <string_view>

namespace sv {

// Modal results between dialogs and their callers.
enum TModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrContinue = 11,
};

// The buttons a caller names as default.
enum class TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore };

enum class TMsgDialogType {
  mdtInformation,
  mdtWarning,
  mdtError,
  mdtConfirm,
  mdtConfirmError,
  mdtConfirmRetry,
  mdtConfirmCancel,
  mdtConfirmYesNo,
  mdtCustom,
};

// A dialog text "title|message": split at the first bar; without a bar the
// whole text is the message and the title is empty.
struct TTitledText {
  std::string Title;
  std::string Message;
};
TTitledText SplitTitledText(std::string_view text);

// The time in ms after which the dialog closes itself, 0 when it waits for
// the user: Delay seconds when Delay > 0; for the custom type without a
// delay 120 ms per character of the message plus 2000 ms.
int MsgDialogTimeout(TMsgDialogType type, int delay, std::string_view message);

// The caption of a dialog without a title: "Warning", "Error",
// "Information" or "Confirm" after its icon (English; the form translates).
std::string DefaultMsgCaption(TMsgDialogType type);

}  // namespace sv
