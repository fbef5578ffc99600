// The FTP windows: connection settings (its three pages), proxy, folder
// browser, certificate question, and a tool window reading from a server.
#include <QApplication>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>

#include "foundation/date_time.h"
#include "net/forms/ftp_cert_dialog.h"
#include "net/forms/ftp_dir_browser.h"
#include "net/forms/ftp_proxy_dialog.h"
#include "net/forms/ftp_settings_dialog.h"
#include "tests/ui/screenshots/renders.h"
#include "tools/forms/verify_window.h"
#include "ui/history_combo.h"

namespace sv::shots {

namespace {

// Starts from the InitFtpParams defaults and fills in the host, account, folder, time offset, name
// rules, proxy and certificate fields, so each page of the dialogs shows values.
TFtpParams SampleServer() {
  TFtpParams p;
  InitFtpParams(p);
  p.Host = "nas.example.org";
  p.Username = "anna";
  p.Password = "secret12";
  p.Directory = "/backup/laptop/%date%";
  p.SecureMode = 1;
  p.UseTimeOffset = true;
  p.TimeOffset = 60;
  p.InvalidChars = ":*?";
  p.CaseMode = tcLower;
  p.Proxy = {"proxy.example.org", "anna", "", 2121, 1};
  p.CertVerify = 2;
  p.Fingerprint = "3A:91:0C:7F:E2:55:14:B8:9D:06:C3:42:AF:18:7E:60";
  return p;
}

}  // namespace

void RenderFtp(Shot& shot) {
  {
    // One dialog gives three pictures: the page index is switched and Show runs again to lay out
    // each page before its grab. The server combo gets two entries before Prepare.
    TFtpDialog dialog;
    dialog.cbServer->AddItem("nas.example.org");
    dialog.cbServer->AddItem("ftp.example.com");
    dialog.Prepare(SampleServer(), true, TFtpDialog::pgGeneral);
    Show(dialog);
    shot.Save(dialog, "ftp-settings-general");
    dialog.pcPages->setCurrentIndex(TFtpDialog::pgAdvanced);
    Show(dialog);
    shot.Save(dialog, "ftp-settings-advanced");
    dialog.pcPages->setCurrentIndex(TFtpDialog::pgCertificate);
    Show(dialog);
    shot.Save(dialog, "ftp-settings-certificate");
  }
  {
    TFtpDialog dialog;
    // The same server, with false where the first dialog passed true, is saved as the tool variant
    // of the advanced page.
    dialog.Prepare(SampleServer(), false, TFtpDialog::pgAdvanced);
    Show(dialog);
    shot.Save(dialog, "ftp-settings-advanced-tool");
  }
  {
    TFtpProxyDialog dialog;
    // The proxy dialog is given the proxy part of the sample server.
    dialog.Prepare(SampleServer().Proxy, true);
    Show(dialog);
    shot.Save(dialog, "ftp-proxy");
  }
  {
    // The tree as a listing fills it (no server here).
    TFtpDirDialog dialog;
    // No server is contacted. The tree is built by hand as a listing would fill it, with the
    // laptop folder expanded, shown with the open icon and its third child made current.
    dialog.edRoot->setText("ftps://nas.example.org:21/backup");
    const QIcon closed = dialog.style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon open = dialog.style()->standardIcon(QStyle::SP_DirOpenIcon);
    auto* top = new QTreeWidgetItem(dialog.tvDirs, QStringList("/backup"));
    top->setIcon(0, closed);
    for (const char* name : {"desktop", "laptop", "phone photos 2020", "Übersetzungen"}) {
      auto* item = new QTreeWidgetItem(top, QStringList(name));
      item->setIcon(0, closed);
      if (std::string(name) == "laptop") {
        item->setIcon(0, open);
        for (const char* sub : {"2024-11-30", "2024-12-07", "2024-12-14"})
          (new QTreeWidgetItem(item, QStringList(sub)))->setIcon(0, closed);
        item->setExpanded(true);
        dialog.tvDirs->setCurrentItem(item->child(2));
      }
    }
    top->setExpanded(true);
    dialog.edSelected->setText("/backup/laptop/2024-12-14");
    // The status label is hidden for the picture.
    dialog.laStatus->hide();
    Show(dialog);
    shot.Save(dialog, "ftp-dir-browser");
  }
  {
    TConfirmCertDialog dialog;
    TCerticateInfo info;
    info.Version = 3;
    info.SerialNumber = 305419896;
    info.Server = "ftps://nas.example.org:21";
    info.Issuer = "/C=DE/ST=Hessen/O=Example Networks/CN=Example Networks CA";
    info.Fingerprint = "3A:91:0C:7F:E2:55:14:B8:9D:06:C3:42:AF:18:7E:60";
    info.ValidUntil = EncodeDateTime(2023, 6, 30, 23, 59, 59, 0);
    // Prepare runs twice on the same dialog with only ValidUntil changed, giving the expired
    // picture and the valid one.
    dialog.Prepare(info);
    Show(dialog);
    shot.Save(dialog, "ftp-certificate-expired");
    info.ValidUntil = EncodeDateTime(2031, 6, 30, 23, 59, 59, 0);
    dialog.Prepare(info);
    Show(dialog);
    shot.Save(dialog, "ftp-certificate");
  }
  {
    TVerifyDialog core;
    // The core is filled before the window is built on it. Its Directory is narrowed to the laptop
    // folder for this tool.
    core.DestHistory = {"/home/anna/Documents"};
    core.Task.DestDir = "/home/anna/Documents";
    core.Task.Origin = false;
    core.Task.VfFtp = true;
    core.Task.FtpPar = SampleServer();
    core.Task.FtpPar.Directory = "/backup/laptop";
    TVerifyWindow w(core);
    Show(w);
    shot.Save(w, "tool-verify-ftp");
  }
}

}  // namespace sv::shots
