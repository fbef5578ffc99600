// What the items of the main menu and of the utilities menu need that is no
// window: the help page of a topic and the companion programs of the
// utilities menu (their start is main/companion_programs.h).
#pragma once

#include <string>
#include <vector>

namespace sv {

// The help-topic item's tag (the page of the main window): 1 own
// schedules, 2 scheduler, 3 restore, 4 verify, 5 clean-up, else the
// backup page.
std::string HelpTopicPage(int tag);
// Help pages of other items.
inline constexpr char kHelpLicense[] = "sv-info.html#license";
inline constexpr char kHelpPreferences[] = "sv-prefs.html";

// The companion programs the utilities menu starts.
enum class TCompanion { Planer, RestoreFiles, RestoreZip, Starter, MailBackup, Device, Watchdog };
struct TCompanionItem {
  TCompanion Kind;
  const char* Caption;  // the menu's text (translated by the caller)
  const char* Program;  // the file name in the program folder
};
// In menu order ("Restore files" and "Restore from zip archive" form the
// sub-menu "External Restore program").
const std::vector<TCompanionItem>& CompanionItems();

}  // namespace sv
