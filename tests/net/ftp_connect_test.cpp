// The password questions of ConnectToFtpServer: the texts name server,
// port and user, and a refused question ends the attempt before any
// connection is made.
#include <gtest/gtest.h>

#include "net/ftp_connect.h"

namespace sv {
namespace {

TEST(FtpConnectTest, PasswordQuestionsNameServerPortAndUser) {
  TFtpParams p;
  InitFtpParams(p);
  p.Host = "ftp.example.org";
  p.Port = 2121;
  p.Username = "anna";
  p.Proxy = {"proxy.example.org", "pu", "", 3128, 1};
  EXPECT_EQ(FtpPasswordPromptText(p),
            "Connection to FTP server: ftp.example.org:2121\r\nfor user: anna\r\nrequires a password!");
  EXPECT_EQ(FtpProxyPasswordPromptText(p),
            "Connection to FTP proxy server: proxy.example.org:3128\r\nfor user: pu\r\nrequires a "
            "password!");
}

TEST(FtpConnectTest, RefusedPasswordQuestionConnectsNowhere) {
  TFtpParams p;
  InitFtpParams(p);
  p.Host = "192.0.2.1";  // would time out if it were contacted
  p.Username = "anna";
  std::string asked, error;
  auto ftp = ConnectToFtpServer(
      p,
      [&](const std::string&, const std::string& text, std::string&) {
        asked = text;
        return false;
      },
      error);
  EXPECT_EQ(ftp, nullptr);
  EXPECT_EQ(asked, FtpPasswordPromptText(p));
  EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace sv
