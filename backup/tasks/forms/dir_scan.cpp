// Counting a source folder's files for the editor: the walk runs in a
// worker thread on a copy of the entry while the window's events go on; a
// progress window shows that it works and can stop it. Only a completed
// scan replaces the entry's lists and statistics.
#include <atomic>
#include <cmath>
#include <memory>

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>

#include "backup/run/source_rescan.h"
#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/view_support.h"
#include "foundation/date_time.h"
#include "foundation/shared_texts.h"

namespace sv {

using namespace view;

bool TBackupFormView::ScanEntry(TExtensionList& entry) {
  if (scanning_) return false;
  scanning_ = true;
  struct TJob {
    std::unique_ptr<TExtensionList> Copy;
    TBackupTaskData Task;
    TSelectionContext Context;
    std::atomic<bool> Stop{false};
    bool Ok = false;
    std::thread::id Thread;
    std::function<void()> Before;
  };
  auto job = std::make_shared<TJob>();
  job->Copy = TExtensionList::CreateAssign(entry);
  job->Task = form_.Task;
  job->Context.Heute = std::floor(Now());
  job->Context.LastBackupTime = form_.Task.LastBackupTime;
  job->Before = BeforeScanHook;

  QProgressDialog progress(this);
  progress.setObjectName("ScanProgress");
  progress.setWindowTitle(Q(ProgramTitle() + " - " + _("Scanning directories")));
  progress.setLabelText(Q(entry.SPath));
  progress.setRange(0, 0);
  progress.setMinimumDuration(400);
  progress.setWindowModality(Qt::WindowModal);
  progress.setAutoReset(false);
  progress.setAutoClose(false);
  scan_progress_ = &progress;

  QThread* worker = QThread::create([job] {
    job->Thread = std::this_thread::get_id();
    if (job->Before) job->Before();
    job->Ok = ScanSourceDir(*job->Copy, job->Task, job->Context,
                            [job] { return job->Stop.load(); });
  });
  QEventLoop loop;
  connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
  const QMetaObject::Connection cancel =
      connect(&progress, &QProgressDialog::canceled, this, [job] { job->Stop = true; });
  worker->start();
  loop.exec();
  worker->wait();
  delete worker;
  scan_progress_ = nullptr;
  // Closing the progress window counts as its Cancel: not any more.
  disconnect(cancel);
  progress.close();
  LastScanThread = job->Thread;
  scanning_ = false;
  ex_dir_changed_ = false;
  if (!job->Ok || job->Stop) return false;
  entry.Assign(*job->Copy);
  return true;
}

}  // namespace sv
