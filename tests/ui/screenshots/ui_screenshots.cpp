// Renders every control and window of ui/ with fixture data into PNG files,
// in the light and the dark look, so they can be looked at without a display:
//
//   QT_QPA_PLATFORM=offscreen ui_screenshots <output folder>
//
// (scripts/screenshots runs it at 100 % and 200 % scale.) The icon archives
// are taken from SV_ICON_DIR, else from "images" beside the program. Each
// group of windows has a file of its own here with a Render... routine
// declared in renders.h and called below.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

#include "tests/ui/screenshots/renders.h"
#include "tests/ui/screenshots/shot.h"
#include "ui/dialog_support.h"
#include "ui/image_loader.h"
#include "ui/style_utils.h"

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  using namespace sv;
  using namespace sv::shots;
  Shot shot;
  shot.folder = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(shot.folder)) {
    std::fprintf(stderr, "cannot create %s\n", argv[1]);
    return 1;
  }
  const char* env_icons = std::getenv("SV_ICON_DIR");
  const std::string icon_dir =
      env_icons ? env_icons : (QCoreApplication::applicationDirPath() + "/images").toStdString();
  for (bool dark : {false, true}) {
    SelectDarkStyle(dark);
    shot.look = dark ? "dark" : "light";
    TImageLoader icons("/");
    icons.LoadIconArchives(icon_dir, {"status", "dialogs"}, {"/design:plain"}, "", dark);
    RenderButtons(shot, icons);
    RenderProgress(shot);
    RenderNumberEdits(shot);
    RenderCheckBoxes(shot);
    RenderListSelect(shot);
    RenderStatusWindow(shot, icons);
    RenderIndicators(shot);
    RenderIcons(shot, icons);
    InstallDialogIcons(&icons);
    RenderDialogs(shot);
    RenderTools(shot);
    RenderMail(shot);
    RenderFtp(shot);
    RenderPickers(shot);
    RenderDialogs2(shot);
    RenderProgressWindow(shot, icons);
    RenderTaskEditor(shot);
    RenderMainWindow(shot);
    RenderTaskOptions(shot);
    RenderMainDialogs(shot);
    RenderTaskDialogs(shot);
    RenderTaskWizard(shot);
    InstallDialogIcons(nullptr);
  }
  std::printf("%d pictures in %s\n", shot.count, argv[1]);
  return 0;
}
