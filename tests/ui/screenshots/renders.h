// The picture routines of the screenshot program, one group of windows each.
#pragma once

#include "tests/ui/screenshots/shot.h"
#include "ui/image_loader.h"

namespace sv::shots {

// Routines given a TImageLoader take glyphs or icons from it through a const reference. Every
// routine gets the same Shot, whose Save names and counts the pictures.
void RenderButtons(Shot& shot, const TImageLoader& icons);
void RenderProgress(Shot& shot);
void RenderNumberEdits(Shot& shot);
void RenderCheckBoxes(Shot& shot);
void RenderListSelect(Shot& shot);
void RenderStatusWindow(Shot& shot, const TImageLoader& icons);
void RenderIndicators(Shot& shot);
void RenderIcons(Shot& shot, const TImageLoader& icons);
void RenderDialogs(Shot& shot);
void RenderTools(Shot& shot);
void RenderMail(Shot& shot);
void RenderFtp(Shot& shot);
void RenderPickers(Shot& shot);
// A second set of shared dialogs, kept apart from RenderDialogs.
void RenderDialogs2(Shot& shot);
void RenderProgressWindow(Shot& shot, const TImageLoader& icons);
void RenderTaskEditor(Shot& shot);
void RenderMainWindow(Shot& shot);
void RenderTaskOptions(Shot& shot);
void RenderMainDialogs(Shot& shot);
void RenderTaskDialogs(Shot& shot);
void RenderTaskWizard(Shot& shot);

}  // namespace sv::shots
