// TLocationControls: the two groups at the top of the verify and restore
// windows: where the backup lies (a local or network folder, or an FTP
// server) and how it was written (separate files, zip archives per folder,
// one zip archive), and the folder its files are compared with or restored
// to (the source folders or a selected one).
#pragma once

#include <string>

#include <QString>

#include "net/ftp_params.h"

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace sv {

// Where a backup lies: a folder (the caller's folder box) or an FTP server,
// shown as its address in a read-only field in the folder box's place.
struct TFtpSourceControls {
  QRadioButton* Local = nullptr;   // "Local or network directory"
  QRadioButton* Ftp = nullptr;     // "FTP server directory"
  QStackedWidget* Pages = nullptr;  // the folder box or the address
  QLineEdit* Url = nullptr;        // edtFtp

  bool IsFtp() const;
  // Checks the radio of the kind and shows the folder box or the server's
  // address (without signals).
  void Show(bool ftp, const TFtpParams& par);
};

// The two radios (returned in a row) and the pages holding `folder_box`.
QWidget* MakeFtpSourcePages(QWidget* folder_box, TFtpSourceControls& c);
QWidget* MakeFtpSourceKinds(TFtpSourceControls& c);

struct TLocationControls {
  TFtpSourceControls FtpSource;
  QComboBox* Source = nullptr;
  QToolButton* SourceButton = nullptr;
  QRadioButton* Modes[3] = {};
  QRadioButton* Origin = nullptr;
  QRadioButton* Select = nullptr;
  QComboBox* Dest = nullptr;
  QToolButton* DestButton = nullptr;
  QGridLayout* TargetGrid = nullptr;  // room for a tool's own control (row 0, column 1)

  // The checked mode radio (0-2).
  // The source kind and the modes it allows (FTP: separate files only).
  void ShowFtp(bool ftp, const TFtpParams& par);
  int Mode() const;
  // The target choice shown when the mode has one; the selected folder is
  // enabled when it is the target.
  void ShowTargetChoice(bool choice);
  // The source button's picker: a folder in mode 0, else a zip archive
  // ("" when cancelled). `start` is where it opens.
  QString PickSource(QWidget* parent, const std::string& folder_title,
                     const std::string& zip_root_title, const std::string& zip_title,
                     const std::string& start) const;
  // A chosen location on top of the source list.
  void PutSource(const QString& location);
};

QGroupBox* MakeSourceGroup(const std::string& title, TLocationControls& c);
QGroupBox* MakeTargetGroup(const std::string& title, TLocationControls& c);

}  // namespace sv
