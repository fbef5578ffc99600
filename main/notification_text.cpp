/*
 * Builds the tray balloon text of a command-line start and the values a launcher is told for
 * taskbar progress; every function works on its arguments alone and keeps no state between calls.
 */
#include "main/notification_text.h"

#include <algorithm>
#include <cctype>

#include "foundation/format.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"

namespace sv {
namespace {

constexpr size_t kMaxBalloonText = 245;

// Characters, not bytes: the limit is the notification's.
size_t Chars(const std::string& s) {
  // Every byte except a UTF-8 continuation byte (10xxxxxx) starts a character, so the two-byte "é"
  // counts as one.
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

std::string GetTasksNotificationText(const std::string& program_title, const std::string& label,
                                     const std::string& task_list) {
  std::string text = program_title + "\n" + label + ": ";
  if (task_list.empty()) return text;
  if (task_list[0] == '#') {
    int n = 0;
    // Only the two characters after '#' are read, and only while they are digits: "#7" gives 7,
    // "#123" gives 12, and "#", "#0" or "#x" give 0 and so all schedules.
    for (size_t i = 1; i < task_list.size() && i <= 2 && std::isdigit(static_cast<unsigned char>(task_list[i])); ++i)
      n = n * 10 + (task_list[i] - '0');
    if (n > 0)
      text += "\n- " + Format(_("Automatic backup %u: "), {n});
    else
      text += "\n- " + _("all") + " " + _("Automatic backups");
    return text;
  }
  std::string rest = task_list;
  while (!rest.empty()) {
    std::string item = TakeQuotedItem(rest, U',', U'"');
    if (item.empty()) continue;
    const std::string line = "\n- " + item;
    // The text so far plus the next line is measured; a line that would reach 245 characters is
    // not added, and " ff." marks the cut instead.
    if (Chars(text) + Chars(line) >= kMaxBalloonText) {
      text += " ff.";
      break;
    }
    text += line;
  }
  return text;
}

TLauncherProgress LauncherProgressFor(int state, double last_progress) {
  TLauncherProgress p;
  switch (state) {
    case tbNoProgress: break;
    case tbIndeterminate: p.Visible = true; p.Progress = 0; break;
    case tbError: p.Visible = true; p.Progress = last_progress; p.Urgent = true; break;
    // tbNormal, tbPaused and any unlisted value show the last progress without urgency.
    default: p.Visible = true; p.Progress = last_progress; break;
  }
  return p;
}

double LauncherProgressValue(long long position, long long max_value) {
  if (max_value <= 0 || position <= 0) return 0;
  // The ratio is capped: position 3 of 4 gives 0.75, position 5 of 4 gives 1.
  return std::min(1.0, static_cast<double>(position) / static_cast<double>(max_value));
}

}  // namespace sv
