// Walking a source folder for the editor (counting its files, listing a
// preview): the walk runs in a worker thread on a copy of the entry while
// the window's events go on; a progress window shows that it works and can
// stop it. Only a completed scan replaces the entry's lists and statistics.
#include <atomic>
#include <cmath>
#include <memory>

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>

#include "backup/run/selection_listing.h"
#include "backup/run/source_rescan.h"
#include "backup/tasks/dir_entry_text.h"
#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/view_support.h"
#include "foundation/date_time.h"
#include "foundation/shared_texts.h"
#include "ui/file_preview_dialog.h"

namespace sv {

using namespace view;

// Runs work on a new thread while a nested event loop keeps the window's events going. Returns
// true only when work succeeded and no cancel was requested. A call made while another scan runs
// returns false at once. work is given a callable that reports the cancel flag, and it must poll
// that callable to stop early.
bool TBackupFormView::RunWorker(const std::string& label,
                                const std::function<bool(const std::function<bool()>&)>& work) {
  if (scanning_) return false;
  scanning_ = true;
  // The job is shared by this function, the thread lambda and the cancel slot, so it lives as long
  // as any of them holds it.
  struct TJob {
    std::function<bool(const std::function<bool()>&)> Work;
    std::atomic<bool> Stop{false};
    bool Ok = false;
    std::thread::id Thread;
    std::function<void()> Before;
  };
  auto job = std::make_shared<TJob>();
  job->Work = work;
  // The hook is copied into the job so that it runs on the worker thread, before the work.
  job->Before = BeforeScanHook;

  QProgressDialog progress(this);
  progress.setObjectName("ScanProgress");
  progress.setWindowTitle(Q(ProgramTitle() + " - " + _("Scanning directories")));
  progress.setLabelText(Q(label));
  // A 0..0 range shows a busy indicator. The window only appears once the scan has taken 400 ms.
  // Auto reset and auto close are off, so only the close() below ends it.
  progress.setRange(0, 0);
  progress.setMinimumDuration(400);
  progress.setWindowModality(Qt::WindowModal);
  progress.setAutoReset(false);
  progress.setAutoClose(false);
  // scan_progress_ points at this stack object and is set back to null before the function
  // returns.
  scan_progress_ = &progress;

  QThread* worker = QThread::create([job] {
    job->Thread = std::this_thread::get_id();
    if (job->Before) job->Before();
    job->Ok = job->Work([job] { return job->Stop.load(); });
  });
  QEventLoop loop;
  // The loop quits when the thread finishes. Cancel only sets Stop, so the thread keeps running
  // until work checks the flag.
  connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
  const QMetaObject::Connection cancel =
      connect(&progress, &QProgressDialog::canceled, this, [job] { job->Stop = true; });
  worker->start();
  loop.exec();
  // wait() ensures the thread has fully ended before it is deleted and before job->Ok and
  // job->Thread are read.
  worker->wait();
  delete worker;
  scan_progress_ = nullptr;
  // Closing the progress window counts as its Cancel: not any more.
  disconnect(cancel);
  progress.close();
  LastScanThread = job->Thread;
  scanning_ = false;
  // A scan that completed after Cancel was pressed still counts as failed.
  return job->Ok && !job->Stop;
}

TSelectionContext TBackupFormView::SelectionContext() const {
  TSelectionContext context;
  // Heute is Now() rounded down to a whole number.
  context.Heute = std::floor(Now());
  context.LastBackupTime = form_.Task.LastBackupTime;
  return context;
}

bool TBackupFormView::ScanEntry(TExtensionList& entry) {
  // The worker scans a copy of the entry and of the task, so the editor's data is not touched
  // while the thread runs. The copy is assigned back only when the scan succeeds.
  auto copy = std::shared_ptr<TExtensionList>(TExtensionList::CreateAssign(entry));
  auto task = std::make_shared<TBackupTaskData>(form_.Task);
  const TSelectionContext context = SelectionContext();
  const bool ok = RunWorker(entry.SPath, [copy, task, context](const std::function<bool()>& stop) {
    return ScanSourceDir(*copy, *task, context, stop);
  });
  // The flag is cleared even when the scan failed or was cancelled.
  ex_dir_changed_ = false;
  if (!ok) return false;
  entry.Assign(*copy);
  return true;
}

bool TBackupFormView::ListEntrySelection(bool excluded, TSelectionListing& listing) {
  TExtensionList* e = CurrentEntry();
  if (!e) return false;
  auto copy = std::shared_ptr<TExtensionList>(TExtensionList::CreateAssign(*e));
  auto task = std::make_shared<TBackupTaskData>(form_.Task);
  auto out = std::make_shared<TSelectionListing>();
  const TSelectionContext context = SelectionContext();
  const bool ok = RunWorker(e->SPath, [copy, task, out, context, excluded](
                                          const std::function<bool()>& stop) {
    return ListSelection(*copy, *task, context, excluded, false, *out, stop);
  });
  // On failure or cancel, listing is left unchanged.
  if (ok) listing = std::move(*out);
  return ok;
}

void TBackupFormView::ShowSelectionPreview(bool excluded) {
  TExtensionList* e = CurrentEntry();
  TSelectionListing listing;
  if (!e || !ListEntrySelection(excluded, listing)) return;
  std::vector<TPreviewLine> lines;
  lines.reserve(listing.Lines.size());
  // Each line's text is moved out of listing, which is not used afterwards.
  for (TSelectionLine& l : listing.Lines) lines.push_back({std::move(l.Text), l.Count});
  TPreviewOptions options = 0;
  // poExclude is set only for excluded previews of entries that have IncludeDirs.
  if (excluded && e->IncludeDirs) options |= poExclude;
  if (e->TmPeriod.TmRef == trCreate) options |= poShowCrTm;
  ShowPreviewDialog(excluded ? Tr("Preview of excluded files") : Tr("Preview of backup selection"),
                    Q(e->SPath), Q(FilesTotalingText(listing.Files, listing.Bytes)), lines,
                    options);
}

}  // namespace sv
