/*
 * Shows one restore, verify or clean-up task in a group box of read-only fields. The constructor
 * builds the fields for its kind and then calls Describe with an empty name, so the panel starts
 * cleared. Describe reads the task file anew each time and keeps the result in desc_, which
 * Description returns afterwards.
 */
#include "main/windows/tool_task_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "foundation/translate.h"

namespace sv {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
// Passes the text through the translation lookup before it becomes a QString.
QString T(const char* text) { return Q(_(text)); }

QLineEdit* Field(QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setReadOnly(true);
  return e;
}

}  // namespace

TToolTaskPanel::TToolTaskPanel(TToolKind kind, QWidget* parent)
    : QGroupBox(T("Selected task:"), parent), edTo(nullptr), kind_(kind) {
  auto* col = new QVBoxLayout(this);
  edTask = Field(this);
  QFont bold = edTask->font();
  bold.setBold(true);
  edTask->setFont(bold);
  col->addWidget(edTask);
  // Only clean-up has a fixed caption; restore and verify start empty and get theirs from
  // Describe.
  laCaption = new QLabel(kind == TToolKind::Cleanup ? T("Cleanup directory:") : QString(), this);
  col->addWidget(laCaption);
  edFrom = Field(this);
  col->addWidget(edFrom);
  // Clean-up has no target row, so edTo stays null for it and Describe must not touch it.
  if (kind != TToolKind::Cleanup) {
    col->addWidget(new QLabel(kind == TToolKind::Verify ? T("Compare to:") : T("To:"), this));
    edTo = Field(this);
    col->addWidget(edTo);
  }
  laInfo = new QLabel(this);
  laInfo->setWordWrap(true);
  laInfo->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  laInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
  col->addWidget(laInfo);
  col->addStretch();
  // An empty name gives the cleared state, so the panel never shows stale widget text.
  Describe({});
}

// The returned reference points at desc_ and holds its values only until the next Describe.
const TToolTaskDescription& TToolTaskPanel::Describe(const std::string& task_file) {
  desc_ = DescribeToolTask(kind_, task_file);
  const TToolTaskDescription& d = desc_;
  edTask->setText(Q(d.Name));
  edTask->setToolTip(Q(d.TaskFile));
  if (kind_ != TToolKind::Cleanup) {
    // A task that could not be described falls back to the kind's generic caption.
    laCaption->setText(d.Described ? Q(d.Caption)
                                   : kind_ == TToolKind::Verify ? T("Verify separated files from:")
                                                                : T("Restore separated files from:"));
    edTo->setText(Q(d.To));
    // Position 0 keeps the start of a long path in view.
    edTo->setCursorPosition(0);
  }
  edFrom->setText(Q(d.From));
  edFrom->setCursorPosition(0);
  laInfo->setText(Q(d.Info).replace("\r\n", "\n"));
  return desc_;
}

}  // namespace sv
