// The windows of the update: the offer of a newer version (download now,
// later, or not this version; which older downloads go and how the
// download is verified) and the download itself with its progress and a
// stop button.
#pragma once

#include <string>

#include <QDialog>

#include "net/ext_http.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace sv {

class TUpdateDialog : public QDialog {
 public:
  explicit TUpdateDialog(QWidget* parent = nullptr);
  // `show_neg` shows "No" (this version is not offered again); with
  // `auto_close` the dialog answers "Later" by itself after 10 s.
  void Prepare(const std::string& version, bool show_neg, bool auto_close, bool clean, int check_hash);

  QLabel* laVersion;
  QCheckBox* cbClean;
  QComboBox* cbHash;  // 0 no check, 1 MD5, 2 SHA-256
  QPushButton* btYes;
  QPushButton* btLater;
  QPushButton* btNo;
  QTimer* Timer;
};

// ShowUpdateDialog: mrYes, mrNo or mrCancel ("Later", also the auto-close);
// only Yes writes back `clean` and `check_hash`.
int ShowUpdateDialog(QWidget* parent, const std::string& version, bool show_neg, bool auto_close,
                     bool& clean, int& check_hash);
// Brings an open update dialog to the front.
void BringUpdateDialogToFront();

class TDownloadWindow : public QDialog {
 public:
  explicit TDownloadWindow(QWidget* parent = nullptr);
  void Prepare(const QString& title, const std::string& url, const std::string& file);
  // Downloads `url` into `file` (DownloadFile: verified as `check_hash`
  // says before it takes the name) in a thread of its own while the window
  // shows the progress; the stop button ends it. False with `error` set.
  bool Execute(const QString& title, const std::string& url, const std::string& file,
               const THttpProxyParams& proxy, const THttpSSLParams& ssl, int check_hash,
               std::string& error);

  QLineEdit* edUrl;
  QLineEdit* edFile;
  QProgressBar* pbDownload;
  QPushButton* btStop;

 private:
  bool stopped_ = false;
};

}  // namespace sv
