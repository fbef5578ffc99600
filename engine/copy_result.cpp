/*
 * Builds the text for a system error code: a translated prefix, the system's text (or a fallback
 * when that is empty), and the code in hexadecimal.
 */
#include "engine/copy_result.h"

#include <cstdio>

#include "foundation/translate.h"
#include "platform/win_errors.h"

namespace sv {

std::string CopySystemErrorText(int code) {
  char hex[32];
  std::snprintf(hex, sizeof hex, " (0x%.8x)", static_cast<unsigned>(code));
  std::string text = SystemErrorText(code);
  if (text.empty()) text = _("Error code");
  return _("System error: ") + text + hex;
}

}  // namespace sv
