// The previews of what a run would copy now: of the current source folder
// or of every ticked one. The copy folders are worked out on the window
// thread from the task as it stands; the walk and the comparison with the
// copies run in the worker as the scan does.
#include <memory>
#include <vector>

#include "backup/run/copy_preview.h"
#include "backup/tasks/dir_entry_text.h"
#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/view_support.h"
#include "foundation/shared_texts.h"
#include "foundation/translate.h"
#include "ui/file_preview_dialog.h"

namespace sv {

using namespace view;

namespace {

// Pairs the object made from one source entry with its copy place; the shared_ptr lets every copy
// of the struct, including the worker lambda's capture, refer to that one object.
struct TBackupSource {
  std::shared_ptr<TExtensionList> Entry;
  TCopyPlace Place;
};

// Moves each line's text out of the listing, so the listing's texts must not be read after this
// call; counts, files and bytes are untouched.
std::vector<TPreviewLine> PreviewLines(TSelectionListing& listing) {
  std::vector<TPreviewLine> lines;
  lines.reserve(listing.Lines.size());
  for (TSelectionLine& l : listing.Lines) lines.push_back({std::move(l.Text), l.Count});
  return lines;
}

}  // namespace

// Returns false with no current entry or when the worker fails or is stopped; `listing` is
// overwritten only on success.
bool TBackupFormView::ListEntryBackup(bool not_copied, TSelectionListing& listing) {
  TExtensionList* e = CurrentEntry();
  if (!e) return false;
  // The copy place is worked out here on the window thread from form_ and current_, before the
  // worker starts.
  TBackupSource source{std::shared_ptr<TExtensionList>(TExtensionList::CreateAssign(*e)),
                       CopyPlaceOf(form_, current_)};
  // The lambda reads a copy of the task, so edits to form_.Task while the worker runs do not reach
  // the walk.
  auto task = std::make_shared<TBackupTaskData>(form_.Task);
  // The worker fills this shared listing, and it is moved into `listing` only when the run reports
  // success.
  auto out = std::make_shared<TSelectionListing>();
  const TSelectionContext context = SelectionContext();
  // The worker is titled with the entry's source path; the lambda's result is the result of
  // ListFilesToBackUp for this one entry.
  const bool ok = RunWorker(e->SPath, [source, task, out, context, not_copied](
                                          const std::function<bool()>& stop) {
    return ListFilesToBackUp(*source.Entry, *task, context, source.Place, not_copied, false, *out,
                             stop);
  });
  if (ok) listing = std::move(*out);
  return ok;
}

// False only when the task has no folders; with folders but none ticked, sources stays empty, the
// lambda returns true and the listing comes back empty.
bool TBackupFormView::ListTaskBackup(TSelectionListing& listing) {
  if (form_.DirCount() == 0) return false;
  auto sources = std::make_shared<std::vector<TBackupSource>>();
  for (int i = 0; i < form_.DirCount(); ++i) {
    if (!form_.Dir(i).Selected) continue;
    sources->push_back({std::shared_ptr<TExtensionList>(TExtensionList::CreateAssign(form_.Dir(i))),
                        CopyPlaceOf(form_, i)});
  }
  auto task = std::make_shared<TBackupTaskData>(form_.Task);
  auto out = std::make_shared<TSelectionListing>();
  const TSelectionContext context = SelectionContext();
  const bool ok = RunWorker(_("All selected directories"), [sources, task, out, context](
                                                               const std::function<bool()>& stop) {
    for (TBackupSource& s : *sources) {
      // A folder that is not there now adds nothing; a stop ends the list.
      ListFilesToBackUp(*s.Entry, *task, context, s.Place, false, true, *out, stop);
      // Stop is checked between folders, and false makes the caller discard the partial listing.
      if (stop()) return false;
    }
    return true;
  });
  if (ok) listing = std::move(*out);
  return ok;
}

// The title follows not_copied; poExclude is added only when previewing files not to be copied for
// an entry with IncludeDirs, and poShowCrTm when the entry's time reference is trCreate.
void TBackupFormView::ShowBackupPreview(bool not_copied) {
  TExtensionList* e = CurrentEntry();
  TSelectionListing listing;
  // The entry is fetched here too because the title and options read it after the listing is made.
  if (!e || !ListEntryBackup(not_copied, listing)) return;
  TPreviewOptions options = poNotEmpty;
  if (not_copied && e->IncludeDirs) options |= poExclude;
  if (e->TmPeriod.TmRef == trCreate) options |= poShowCrTm;
  ShowPreviewDialog(not_copied ? Tr("Preview of files not to be backed up")
                               : Tr("Preview of files to be backed up"),
                    Q(e->SPath), Q(FilesTotalingText(listing.Files, listing.Bytes)),
                    PreviewLines(listing), options);
}

// Same dialog for the whole task, with poNoDirSel added and the subtitle naming all selected
// folders.
void TBackupFormView::ShowBackupInfo() {
  TSelectionListing listing;
  if (!ListTaskBackup(listing)) return;
  ShowPreviewDialog(Tr("Preview of files to be backed up"), Tr("All selected directories"),
                    Q(FilesTotalingText(listing.Files, listing.Bytes)), PreviewLines(listing),
                    poNotEmpty | poNoDirSel);
}

}  // namespace sv
