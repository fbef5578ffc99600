/*
 * Maps main-menu choices to fixed data: a page tag to a help file name with an optional anchor,
 * and the utilities menu's companion programs to their captions and program files.
 */
#include "main/main_menu_rules.h"

#include "main/companion_programs.h"

namespace sv {

// Tags 3 to 5 share one page and differ only by anchor; 0, negative tags and any tag above 5 fall
// to the plain panel page.
std::string HelpTopicPage(int tag) {
  switch (tag) {
    case 1: return "sv-auto.html";
    case 2: return "sv-sched.html";
    case 3: return "sv-panel.html#rest";
    case 4: return "sv-panel.html#verify";
    case 5: return "sv-panel.html#cleanup";
    default: return "sv-panel.html";
  }
}

const std::vector<TCompanionItem>& CompanionItems() {
  // A function-local static, built on the first call, so every caller gets a reference to the same
  // list in menu order.
  static const std::vector<TCompanionItem> items = {
      {TCompanion::Planer, "Configure backup schedules", kSvPlaner},
      {TCompanion::RestoreFiles, "Restore files", kSvRestore},
      {TCompanion::RestoreZip, "Restore from zip archive", kSvRestore},
      {TCompanion::Starter, "Start Backup under different account", kSvStarter},
      {TCompanion::MailBackup, "Back up mail profiles with Veltmail", kVeltmail},
      {TCompanion::Device, "Portable device backup", kSvDevice},
      {TCompanion::Watchdog, "Real time backup with SvWatchdog", kSvWatchdog},
  };
  return items;
}

}  // namespace sv
