/*
 * Lets the user pick a folder on an FTP server by browsing it. Open creates a TExtFtp from the
 * request, asks for a missing password, connects and enters the start folder, and then FillTree
 * lists that folder into the tree. Each listed folder gets a placeholder child so it can be
 * expanded, and expanding it lists it for real. Server calls go through RunFtpWork, and filling_
 * stops tree signals raised during filling from starting another listing. Execute wraps Open, the
 * modal dialog and Close, and the destructor also calls Close.
 */
#include "net/forms/ftp_dir_browser.h"

#include <vector>

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/program_identity.h"
#include "foundation/translate.h"
#include "net/client_certificates.h"
#include "net/ext_ftp.h"
#include "net/forms/dialog_buttons.h"
#include "net/forms/ftp_worker.h"
#include "net/ftp_connect.h"
#include "net/ftp_paths.h"
#include "ui/password_dialogs.h"
#include "ui/show_msg_dialog.h"
#include "ui/win_utils.h"

namespace sv {

namespace {

QString T(const char* text) { return QString::fromStdString(_(text)); }
QString Q(const std::string& s) { return QString::fromStdString(s); }

constexpr int kDepthRole = Qt::UserRole;
// The empty child that makes a folder expandable before it was listed.
constexpr int kPlaceholderRole = Qt::UserRole + 1;

// A mode of 0 or less gives ftp, and any positive mode gives ftps.
std::string Scheme(int secure_mode) { return secure_mode <= 0 ? "ftp" : "ftps"; }

}  // namespace

// Points the certificate files at the program folder, using the built-in names and password.
void InitCertInfos(TCertInfos& ACertInfos) {
  ACertInfos.CertDir = AddPathDelimiter(AppPath());
  ACertInfos.RootCertFile = kClientRootFile;
  ACertInfos.CertFile = kClientCertFile;
  ACertInfos.KeyFile = kClientKeyFile;
  ACertInfos.Password = kClientKeyPassword;
}

TFtpDirDialog::TFtpDirDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("FtpDirDialog");
  setWindowTitle(T("Select FTP subdirectory"));
  auto* box = new QVBoxLayout(this);
  edRoot = new QLineEdit;
  edRoot->setObjectName("edRoot");
  edRoot->setReadOnly(true);
  btnUp = new QToolButton;
  btnUp->setObjectName("btnUp");
  btnUp->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
  btnUp->setToolTip(T("One directory up"));
  auto* root_row = new QHBoxLayout;
  root_row->addWidget(edRoot, 1);
  root_row->addWidget(btnUp);
  box->addWidget(new QLabel(T("Root directory on FTP server")));
  box->addLayout(root_row);
  auto* label = new QLabel(T("Subdirectories:"));
  box->addWidget(label);
  tvDirs = new QTreeWidget;
  tvDirs->setObjectName("tvDirs");
  tvDirs->setHeaderHidden(true);
  tvDirs->setToolTip(T("Subdirectories:"));
  tvDirs->setMinimumHeight(tvDirs->fontMetrics().lineSpacing() * 14);
  tvDirs->setMinimumWidth(tvDirs->fontMetrics().averageCharWidth() * 50);
  label->setBuddy(tvDirs);
  box->addWidget(tvDirs, 1);
  edSelected = new QLineEdit;
  edSelected->setObjectName("edSelected");
  edSelected->setReadOnly(true);
  box->addWidget(new QLabel(T("Selected subdirectory:")));
  box->addWidget(edSelected);
  laStatus = new QLabel;
  laStatus->setObjectName("laStatus");
  box->addWidget(laStatus);
  box->addWidget(AcceptRejectButtons(*this, {T("OK"), "btnOk"}, {T("Cancel"), "btnCancel"}, btnOk,
                                     btnCancel));

  connect(tvDirs, &QTreeWidget::itemExpanded, this, &TFtpDirDialog::NodeExpanded);
  // NodeExpanded sets the open icon on expanding, and collapsing puts the closed one back.
  connect(tvDirs, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) {
    node->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
  });
  connect(tvDirs, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
    // A null node, such as while the tree is cleared, leaves the last selected path in place.
    if (node) edSelected->setText(Q(GetNodePath(node)));
  });
  connect(btnUp, &QToolButton::clicked, this, &TFtpDirDialog::DirUp);
}

TFtpDirDialog::~TFtpDirDialog() { Close(); }

void TFtpDirDialog::SetStatus(const std::string& text) {
  laStatus->setText(Q(text));
  laStatus->setVisible(!text.empty());
}

void TFtpDirDialog::ShowRootText(bool with_request_scheme) {
  // true shows what was requested: its scheme, an IPv6 host in brackets and its folder. false,
  // used after DirUp, shows plain ftp with the current root FRoot.
  const std::string host = request_.UseIPv6 && with_request_scheme ? "[" + request_.Host + "]"
                                                                    : request_.Host;
  const std::string scheme = with_request_scheme ? Scheme(request_.SecureMode) : "ftp";
  edRoot->setText(Q(scheme + "://" + host + ":" + std::to_string(request_.Port) +
                    IncludeLeadingSlash(with_request_scheme ? request_.Directory : FRoot)));
}

bool TFtpDirDialog::Open(const TFtpDirRequest& ARequest) {
  Close();
  request_ = ARequest;
  const TCertInfos& c = ARequest.CertInfos;
  FTP = std::make_unique<TExtFtp>(c.CertDir, c.RootCertFile, c.CertFile, c.KeyFile, c.Password);
  FTP->SetSecureTransfer(ARequest.SecureMode);
  FTP->Host = ARequest.Host;
  FTP->Port = static_cast<uint16_t>(ARequest.Port);
  FTP->Username = ARequest.Username;
  FTP->Passive = ARequest.Passive;
  FTP->ForceUtf8 = ARequest.Utf8;
  FTP->SetUseIPv6(ARequest.UseIPv6);
  FTP->UseHOSTCommand = false;
  FTP->SetLogname(ARequest.LogName);
  FTP->SetWriteLogFile(!ARequest.LogName.empty());
  FTP->TransferTimeout = 60000;

  std::string password = ARequest.Password;
  // Stays true when a password was given. Otherwise it is the prompt's answer, and a cancelled
  // prompt skips connecting and ends in the failure message.
  bool asked = true;
  if (password.empty()) {
    const std::string title = _("FTP connection");
    TFtpParams p;
    p.Host = ARequest.Host;
    p.Port = ARequest.Port;
    p.Username = ARequest.Username;
    const std::string text = FtpPasswordPromptText(p);
    asked = PasswordHook ? PasswordHook(title, text, password)
                         : QueryPassword(kCenterOnMainForm, Q(title), Q(text), password);
  }
  ShowRootText(true);
  bool connected = false;
  if (asked) {
    SetStatus(_("Trying to connect to FTP server") + ": " + ARequest.Host);
    FTP->SetPassword(password);
    RunFtpWork([&] {
      // Both the login and entering the start folder must succeed. The root is then the server's
      // current folder, not the requested text.
      connected = FTP->DoConnect(1, false) && FTP->SetRemoteDir(ARequest.Directory);
      if (connected) FRoot = FTP->CurrentDir();
    });
  }
  if (!connected) {
    SetStatus(std::string());
    Close();
    const std::string failed = _("Connection to FTP server failed");
    if (MessageHook) MessageHook(failed);
    else ErrorDialog(failed);
    return false;
  }
  SetStatus(_("Searching for directories"));
  FillTree();
  SetStatus(std::string());
  return true;
}

void TFtpDirDialog::Close() {
  if (!FTP) return;
  RunFtpWork([this] { FTP->Disconnect(); });
  FTP.reset();
}

bool TFtpDirDialog::Execute(const TFtpDirRequest& ARequest, std::string& ASubDir) {
  if (!Open(ARequest)) return false;
  const bool ok = exec() == QDialog::Accepted;
  if (ok) ASubDir = edSelected->text().toStdString();
  Close();
  return ok;
}

bool TFtpDirDialog::FillTree() {
  // setExpanded on the top node below emits itemExpanded, and filling_ makes NodeExpanded ignore
  // it because AddSubDirs has just listed the top level.
  filling_ = true;
  tvDirs->clear();
  auto* top = new QTreeWidgetItem(tvDirs, QStringList(Q(FRoot)));
  // The top node is depth 0 and holds the full root path, which GetNodePath uses as the start of
  // every path.
  top->setData(0, kDepthRole, 0);
  top->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
  const bool ok = AddSubDirs(0, top);
  top->setExpanded(true);
  tvDirs->setCurrentItem(top);
  filling_ = false;
  return ok;
}

bool TFtpDirDialog::AddSubDirs(int depth, QTreeWidgetItem* node) {
  if (!FTP) return false;
  // Depth 0 lists the folder the client is in, which is the root; deeper nodes first change into
  // their absolute path.
  const std::string path = depth > 0 ? GetNodePath(node) : std::string();
  std::vector<std::string> names;
  bool listed = false;
  RunFtpWork([&] {
    // Remembers the folder to return to after listing. If changing into path fails, the lambda
    // returns before listing, so names stays empty and listed stays false.
    const std::string back = FTP->GetCurrentDir();
    if (depth > 0 && !FTP->ChangeToDir(path)) return;
    TDirectoryList dirs;
    listed = FTP->GetDirList(dirs);
    for (int i = 0; listed && i < dirs.Count(); ++i) names.push_back(dirs.Names(i));
    if (!back.empty()) FTP->ChangeToDir(back);
  });
  // Painting is paused while the children are added, so the tree redraws once.
  tvDirs->setUpdatesEnabled(false);
  for (const std::string& name : names) {
    auto* child = new QTreeWidgetItem(node, QStringList(Q(name)));
    child->setData(0, kDepthRole, depth + 1);
    child->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
    // The placeholder gives the child an expand arrow before its folder is listed; NodeExpanded
    // throws it away.
    auto* placeholder = new QTreeWidgetItem(child);
    placeholder->setData(0, kPlaceholderRole, true);
  }
  tvDirs->setUpdatesEnabled(true);
  return listed;
}

void TFtpDirDialog::NodeExpanded(QTreeWidgetItem* node) {
  if (filling_) return;
  filling_ = true;
  // Removes the placeholder or an earlier listing, so each expand lists the folder anew.
  qDeleteAll(node->takeChildren());
  AddSubDirs(node->data(0, kDepthRole).toInt(), node);
  tvDirs->sortItems(0, Qt::AscendingOrder);
  // A folder with no sub-folders keeps the closed icon.
  node->setIcon(0, style()->standardIcon(node->childCount() > 0 ? QStyle::SP_DirOpenIcon
                                                                : QStyle::SP_DirClosedIcon));
  tvDirs->scrollToItem(node);
  filling_ = false;
}

std::string TFtpDirDialog::GetNodePath(QTreeWidgetItem* node) const {
  std::string path = node->text(0).toStdString();
  // Prepends each ancestor with a trailing slash, so with root "/pub", node "b" under "a" gives
  // "/pub/a/b".
  for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
    path = IncludeTrailingSlash(p->text(0).toStdString()) + path;
  return path;
}

void TFtpDirDialog::DirUp() {
  if (!FTP) return;
  std::string root = FRoot;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  std::string parent = ExtractRemoteParent(root);
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  if (parent.empty()) parent = "/";
  bool entered = false;
  RunFtpWork([&] { entered = FTP->SetRemoteDir(parent); });
  // If the server refuses the parent, the root and tree stay as they were and no message is shown.
  if (!entered) return;
  FRoot = parent;
  SetStatus(_("Searching for directories"));
  FillTree();
  SetStatus(std::string());
  // Shows the new root with the plain ftp scheme instead of the requested URL.
  ShowRootText(false);
}

bool SelectFtpDirectory(const TFtpDirRequest& ARequest, std::string& ASubDir, QWidget* parent) {
  // The dialog lives on this stack frame, and its destructor closes any connection left open.
  TFtpDirDialog dialog(parent);
  return dialog.Execute(ARequest, ASubDir);
}

}  // namespace sv
