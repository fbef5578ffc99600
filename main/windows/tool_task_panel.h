// The panel beside a tool list (restore, verify, clean-up): the task's
// name, where it reads from, where it writes to and which files it takes,
// read from the task file each time it is described.
#pragma once

#include <string>

#include <QGroupBox>

#include "main/task_description.h"

class QLabel;
class QLineEdit;

namespace sv {

class TToolTaskPanel : public QGroupBox {
 public:
  TToolTaskPanel(TToolKind kind, QWidget* parent = nullptr);

  // Describes `task_file` (absolute; '' or a missing file clears the panel).
  const TToolTaskDescription& Describe(const std::string& task_file);
  const TToolTaskDescription& Description() const { return desc_; }

  // ---- Controls (public for tests and the screenshot program) ---------------
  QLineEdit* edTask;
  QLabel* laCaption;  // restore and verify: what kind of backup
  QLineEdit* edFrom;
  QLineEdit* edTo;    // null for clean-up
  QLabel* laInfo;

 private:
  TToolKind kind_;
  TToolTaskDescription desc_;
};

}  // namespace sv
