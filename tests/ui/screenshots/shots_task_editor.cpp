// The task editor's window on a small source tree: the sub-folder page with
// a tagged folder, the files page with a date, size and attribute
// selection, the types page with types left out, and the named type lists.
#include <filesystem>
#include <fstream>

#include <QDir>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>

#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/type_moves.h"
#include "tests/ui/screenshots/renders.h"

namespace sv::shots {

namespace {

namespace fs = std::filesystem;

// Documents with a few types and folders under the temporary folder.
std::string MakeSourceTree() {
  // The tree is created under a fixed path in the system temp folder and is not removed
  // afterwards. Files that already exist are kept, so repeated runs reuse the tree.
  const fs::path root = fs::path(QDir::tempPath().toStdString()) / "sv-shots" / "Documents";
  const struct {
    const char* name;
    size_t size;
  } files[] = {{"Letters/2023 Tax office.odt", 24000}, {"Letters/Grüße an Oma.odt", 12000},
               {"Letters/scan.pdf", 1800000},          {"Photos/2023 Holiday/beach.jpg", 3200000},
               {"Photos/IMG_0012.jpg", 2900000},       {"Projects/notes.txt", 800},
               {"Projects/build/cache.tmp", 50000},    {"Projects/report.docx", 56000},
               {"budget.ods", 31000},                  {"README", 400}};
  // Each file gets size bytes of 'x', with its parent folders created first. For example, scan.pdf
  // gets 1,800,000 bytes.
  for (const auto& f : files) {
    const fs::path p = root / f.name;
    fs::create_directories(p.parent_path());
    if (!fs::exists(p)) std::ofstream(p) << std::string(f.size, 'x');
  }
  return root.string();
}

}  // namespace

void RenderTaskEditor(Shot& shot) {
  const std::string src = MakeSourceTree();
  TBackupForm form;
  form.NewEmptyTask();
  form.ActTaskName = "/home/anna/Tasks/Documents.buj";
  form.ACaptType = ctBuTask;
  form.Task.Destination = "/media/anna/Backup/%date%";
  form.Task.MaskExprs = {"build", "#^\\.cache", "node_modules"};
  // The first source is the generated tree. Its Projects/build folder is added to SubDirList, and
  // the type TMP is added to Exclude.
  auto e = std::make_unique<TExtensionList>(TBackupForm::DefaultPeriod(), sdmNormal);
  e->VPath = e->SPath = src;
  e->IsAvailable = true;
  e->SubDirList.Add(src + "/Projects/build/");
  e->Exclude.Add("TMP");
  form.AddDir(std::move(e));
  // The second source points to a path that this function never creates, and IsAvailable is not
  // set on it.
  auto missing = std::make_unique<TExtensionList>(TBackupForm::DefaultPeriod(), sdmNormal);
  missing->VPath = missing->SPath = "/media/anna/USB stick/Music";
  form.AddDir(std::move(missing));
  form.SetEditStatus(esSaved);

  TBackupFormView view(form);
  // One named type list with five included types is added to the view's state. Its name goes into
  // FilterListe and is then selected.
  view.State().TypeLists.push_back(
      {"Office documents", std::make_unique<TExtensionList>(TBackupForm::DefaultPeriod(), sdmNormal)});
  for (const char* t : {"DOCX", "ODT", "ODS", "PDF", "TXT"})
    view.State().TypeLists.back().List->Include.Add(t);
  view.State().TypeLists.back().List->InclMode = buInclude;
  view.FilterListe->addItem("Office documents");
  view.FilterListe->setCurrentIndex(0);
  view.resize(1100, 720);
  view.show();
  view.UpdateDirAvailability();
  view.ShowTask();
  // Only the "Projects" child of the first top-level item is expanded, and only if the tree has
  // such an item.
  if (QTreeWidgetItem* root = view.DirTreeView->topLevelItem(0)) {
    for (int i = 0; i < root->childCount(); ++i)
      if (root->child(i)->text(0) == "Projects") root->child(i)->setExpanded(true);
  }
  shot.Save(view, "task-editor-subdirs");

  // The changes go directly into form.Dir(0), and the view is refreshed through ShowFileFilters
  // and UpdateItemTexts.
  TExtensionList& entry = form.Dir(0);
  entry.TmPeriod.Mode = tmLastDays;
  entry.TmPeriod.Days = 30;
  entry.SizeLimits.Mode = szBetween;
  entry.SizeLimits.MinSize = 1024;
  // The limits run from 1024 bytes up to 104857600 = 100 × 1024 × 1024 bytes (100 MiB).
  entry.SizeLimits.MaxSize = 104857600;
  entry.Attributes.Hidden = amExclude;
  entry.FFilter->SetFilter("*.odt|*.docx|*.pdf");
  entry.FFilter->SetMode(fmExclude);
  view.pcSelection->setCurrentWidget(view.tsFiles);
  view.ShowFileFilters();
  view.UpdateItemTexts();
  shot.Save(view, "task-editor-files");

  // The filter, date and size selections are reset before the types page is rendered.
  entry.FFilter->SetMode(fmOff);
  entry.TmPeriod.Mode = tmAll;
  entry.SizeLimits.Mode = szAll;
  view.ShowDirEntry(0, true);
  // The index of every "JPG" entry in Include is collected, and all of them are passed to
  // MoveTypes together with false.
  std::vector<int> jpg;
  for (int i = 0; i < entry.Include.Count(); ++i)
    if (entry.Include.Strings(i) == "JPG") jpg.push_back(i);
  MoveTypes(entry, false, jpg);
  view.pcSelection->setCurrentWidget(view.tsTypes);
  view.ShowTypeLists();
  view.UpdateSummary();
  view.UpdateItemTexts();
  view.ShowNamedTypeList();
  shot.Save(view, "task-editor-types");
  view.hide();
}

}  // namespace sv::shots
