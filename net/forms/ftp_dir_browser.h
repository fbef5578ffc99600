// TFtpDirDialog: picks a remote folder on an FTP server. It connects with
// the settings being edited (never verifying the server certificate),
// enters the given folder (creating it when missing) and shows the folder
// tree below it; "One directory up" moves the tree's root to its parent.
// All talk with the server runs in a worker thread (RunFtpWork).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace sv {

class TExtFtp;

// The client-certificate files handed to the browser's client.
struct TCertInfos {
  std::string CertDir;  // with a trailing delimiter
  std::string RootCertFile;
  std::string CertFile;
  std::string KeyFile;
  std::string Password;
};

// The program folder and the program's client-certificate files.
void InitCertInfos(TCertInfos& ACertInfos);

// What the browser connects with.
struct TFtpDirRequest {
  std::string Host;
  std::string Username;
  std::string Directory;  // the folder the tree starts in
  std::string Password;   // empty: asked for
  int Port = 21;
  int SecureMode = 0;
  std::string LogName;  // protocol log; empty: none
  bool Passive = true;
  bool Utf8 = false;
  bool UseIPv6 = false;
  TCertInfos CertInfos;
};

class TFtpDirDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TFtpDirDialog(QWidget* parent = nullptr);
  ~TFtpDirDialog() override;

  // Connects, enters the start folder and fills the tree; false (with the
  // message "Connection to FTP server failed") when that fails or the
  // password prompt is cancelled.
  bool Open(const TFtpDirRequest& ARequest);
  // Disconnects and frees the client.
  void Close();
  // Open, the dialog, Close: true on OK with ASubDir the chosen folder's
  // absolute path.
  bool Execute(const TFtpDirRequest& ARequest, std::string& ASubDir);

  // The absolute remote path of a tree node.
  std::string GetNodePath(QTreeWidgetItem* node) const;
  // "One directory up".
  void DirUp();
  // The root of the tree (absolute remote path).
  const std::string& Root() const { return FRoot; }

  // Test hooks: the error message and the password question; unset, the
  // message and password dialogs ask.
  std::function<void(const std::string& text)> MessageHook;
  std::function<bool(const std::string& title, const std::string& text, std::string& password)>
      PasswordHook;

  QLabel* laStatus;
  QTreeWidget* tvDirs;
  QLineEdit* edRoot;
  QLineEdit* edSelected;
  QToolButton* btnUp;
  QPushButton* btnOk;
  QPushButton* btnCancel;

 private:
  bool FillTree();
  // Adds the sub-folders of `node` (at `depth` below the top node) as its
  // children; false when its folder could not be listed.
  bool AddSubDirs(int depth, QTreeWidgetItem* node);
  void NodeExpanded(QTreeWidgetItem* node);
  void ShowRootText(bool with_request_scheme);
  void SetStatus(const std::string& text);

  std::unique_ptr<TExtFtp> FTP;
  std::string FRoot;
  TFtpDirRequest request_;
  bool filling_ = false;
};

// Runs the browser; true when the user chose a folder (ASubDir, absolute).
bool SelectFtpDirectory(const TFtpDirRequest& ARequest, std::string& ASubDir,
                        QWidget* parent = nullptr);

}  // namespace sv
