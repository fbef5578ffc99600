// Uploads one local file to an FTP server with TExtFtp, the way a backup
// does (Flush of the file into the login folder), for the transfer
// comparison script. Usage:
//   sv_ftpput HOST PORT USER PASSWORD LOCAL-FILE REMOTE-NAME [SECURE-MODE]
// SECURE-MODE as the task files store it (0 none, 2 explicit TLS, 3
// implicit TLS). Exit code 0 on success; the client's error on stderr.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/ext_ftp.h"

int main(int argc, char** argv) {
  if (argc < 7) {
    std::fprintf(stderr, "usage: %s host port user password local remote [secure-mode]\n", argv[0]);
    return 2;
  }
  sv::TExtFtp ftp("/nonexistent/", "svmainroot.pem", "svmain.crt", "svmain.key", "");
  ftp.Host = argv[1];
  ftp.Port = static_cast<uint16_t>(std::atoi(argv[2]));
  ftp.Username = argv[3];
  ftp.SetPassword(argv[4]);
  ftp.UseHOSTCommand = false;
  ftp.SetSecureTransfer(argc > 7 ? std::atoi(argv[7]) : 0);
  if (!ftp.DoConnect(1, false)) {
    std::fprintf(stderr, "%s\n", ftp.IndyError().c_str());
    return 1;
  }
  const int code = ftp.CopyFile(argv[5], argv[6]);
  if (code != 0) {
    std::fprintf(stderr, "upload failed (%d): %s\n", code, ftp.IndyError().c_str());
    return 1;
  }
  ftp.Disconnect();
  return 0;
}
