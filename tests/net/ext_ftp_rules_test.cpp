// TExtFtp rules that need no real server (names, the stored error, secure
// modes, certificate texts, masking) and command sequences against a
// scripted control-channel peer (proxy logons, UTF-8 options, MDTM time
// rules, odd MKD replies, connect attempts).
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <ctime>
#include <filesystem>

#include "net/ext_ftp.h"
#include "net/ftp_params.h"
#include "net/net_socket.h"
#include "net/protocol_log.h"
#include "net/tls_context.h"
#include "tests/net/scripted_ftp_server.h"

namespace sv {
namespace {

// Each row sets the three name options on a fresh client and checks two things: the name
// ModifyName makes, and the path MakeQuotedPath builds from that name. From the rows, a character
// listed in ReplaceChars becomes '%' plus four hex digits of its code, so ':' gives "%003A". The
// case mode changes the whole name, including non-ASCII letters. A name with a space gets quoted,
// with its inner quotes doubled, and "nospace" stays bare.
TEST(ExtFtpRulesTest, RemoteNames) {
  // The fields are the replacement set, the case mode and the quoting switch, then the local name,
  // the expected modified name and the expected quoted path.
  struct Case {
    std::string repl;
    TTextChange mode;
    bool quotes;
    std::string local, modified, quoted;
  } cases[] = {
      {":", tcNone, false, "a:b", "a%003Ab", "a%003Ab"},
      {":*", tcNone, true, "x *:y", "x %002A%003Ay", "\"x %002A%003Ay\""},
      {"", tcLower, false, "Report.TXT", "report.txt", "report.txt"},
      {"", tcUpper, true, "ärger \"q\"", "ÄRGER \"Q\"", "\"ÄRGER \"\"Q\"\"\""},
      {"", tcNone, true, "nospace", "nospace", "nospace"},
  };
  for (const Case& c : cases) {
    // A new client for each row, so no option set by an earlier row carries over.
    TExtFtp ftp;
    ftp.ReplaceChars = c.repl;
    ftp.CaseMode = c.mode;
    ftp.UseQuotes = c.quotes;
    EXPECT_EQ(ftp.ModifyName(c.local), c.modified) << c.local;
    // The path is built from ModifyName's output, so quoting sees the name after replacement and
    // case change.
    EXPECT_EQ(ftp.MakeQuotedPath(ftp.ModifyName(c.local)), c.quoted) << c.local;
  }
  // RetrieveName reverses the replacement. "a%003Ab" turns back into "a:b". "%zz" is no hex code
  // and stays as it is. "%0041" becomes 'A' even though 'A' is not in ReplaceChars. With
  // ReplaceChars empty, nothing is decoded.
  TExtFtp ftp;
  ftp.ReplaceChars = ":";
  EXPECT_EQ(ftp.RetrieveName("a%003Ab"), "a:b");
  EXPECT_EQ(ftp.RetrieveName("%zz"), "%zz");
  EXPECT_EQ(ftp.RetrieveName("%0041"), "A");
  ftp.ReplaceChars.clear();
  EXPECT_EQ(ftp.RetrieveName("%0041"), "%0041");
}

// Only the first stored error is kept. It is trimmed and its line break removed, so "
// first\r\nline  " gives "firstline" and "second" is dropped. The second read no longer returns
// the stored error and starts with "Last FTP response: " instead.
TEST(ExtFtpRulesTest, StoredErrorKeepsTheFirstAndIsReadOnce) {
  TExtFtp ftp;
  ftp.SetIndyError("  first\r\nline  ");
  ftp.SetIndyError("second");
  EXPECT_EQ(ftp.IndyError(), "Reported error: firstline");
  EXPECT_EQ(ftp.IndyError().rfind("Last FTP response: ", 0), 0u);
}

TEST(ExtFtpRulesTest, SecureModesAndServerName) {
  TExtFtp plain;
  EXPECT_FALSE(plain.CanUseTls());
  plain.Host = "::1";
  plain.Port = 21;
  plain.SetUseIPv6(true);
  EXPECT_EQ(plain.ServerName(), "ftp://[::1]:21");
  plain.SetSecureTransfer(1);
  EXPECT_EQ(plain.TlsUse(), tuNoTls);  // "if available" without TLS: clear
  plain.SetSecureTransfer(2);
  EXPECT_EQ(plain.TlsUse(), tuRequireExplicit);  // kept: the connect fails

  TExtFtp tls("/nonexistent/", "svmainroot.pem", "svmain.crt", "svmain.key", "pw");
  EXPECT_TRUE(tls.CanUseTls());
  tls.Host = "example.org";
  tls.Port = 990;
  EXPECT_EQ(tls.ServerName(), "ftps://example.org:990");
  // Stored mode numbers map as follows: 0 is no TLS, 1 explicit, 2 required explicit, and 3 or any
  // higher value (7 here) implicit. Each mode above 0 also switches the data channel to private
  // protection.
  const std::pair<int, TFtpTlsUse> modes[] = {
      {0, tuNoTls}, {1, tuExplicit}, {2, tuRequireExplicit}, {3, tuImplicit}, {7, tuImplicit}};
  for (const auto& [value, use] : modes) {
    tls.SetSecureTransfer(value);
    EXPECT_EQ(tls.TlsUse(), use) << value;
    EXPECT_EQ(tls.DataProtection(), value > 0 ? dpPrivate : dpClear) << value;
  }
}

// SetParams copies host, port and timeouts, and ResponseTimeOut feeds both ReadTimeout and
// ListenTimeout. TimeOffset is taken only while UseTimeOffset is set: 0 without it, 60 with it.
TEST(ExtFtpRulesTest, SetParamsCopiesTheTaskSettings) {
  TFtpParams p;
  InitFtpParams(p);
  p.Host = "ftp.example.org";
  p.Port = 2121;
  p.ResponseTimeOut = 7000;
  p.ConnTimeout = 3000;
  p.TimeOffset = 60;
  p.UseTimeOffset = false;
  p.CaseMode = tcLower;
  p.InvalidChars = ":";
  TExtFtp ftp;
  ftp.SetParams(p);
  EXPECT_EQ(ftp.Host, "ftp.example.org");
  EXPECT_EQ(ftp.Port, 2121);
  EXPECT_EQ(ftp.ReadTimeout, 7000);
  EXPECT_EQ(ftp.ListenTimeout, 7000);
  EXPECT_EQ(ftp.ConnectTimeout, 3000);
  EXPECT_EQ(ftp.TimeOffset, 0);  // not applied
  // The case change runs after the replacement: "A:B" first becomes "A%003AB" and then "a%003ab",
  // so the hex digits are lowered too.
  EXPECT_EQ(ftp.ModifyName("A:B"), "a%003ab");
  p.UseTimeOffset = true;
  ftp.SetParams(p);
  EXPECT_EQ(ftp.TimeOffset, 60);
}

// A context created with no certificate files and no callback still succeeds, and it refuses any
// protocol older than TLS 1.2.
TEST(ExtFtpRulesTest, TlsTwelveIsTheOldestVersionOffered) {
  TTlsContext context;
  // Create reports success with an empty error text.
  ASSERT_EQ(context.Create("", "", "", nullptr), "");
  EXPECT_EQ(SSL_CTX_get_min_proto_version(context.Handle()), TLS1_2_VERSION);
}

// SerialNumberFromText reads colon-separated hex bytes as one number, so "01:A2" is 0x1A2 and
// leading zero bytes do no harm. "01:00:00:00:00" would be 0x100000000 and yields 0, and so does
// text that is not hex. ColonHex writes each byte as two upper-case digits joined by colons.
TEST(ExtFtpRulesTest, CertificateTexts) {
  EXPECT_EQ(SerialNumberFromText("01:A2"), 0x1A2);
  EXPECT_EQ(SerialNumberFromText("00:00:00:00:7F:FF:FF:FF"), 0x7FFFFFFF);
  EXPECT_EQ(SerialNumberFromText("01:00:00:00:00"), 0);  // nine significant digits
  EXPECT_EQ(SerialNumberFromText("zz"), 0);
  const unsigned char md[] = {0x0A, 0xFF, 0x10};
  EXPECT_EQ(ColonHex(md, 3), "0A:FF:10");
}

// MaskCommand hides the argument of PASS, AUTH and ACCT in any letter case. It leaves USER alone,
// and also PASSIVE, which only starts with the same letters.
TEST(ExtFtpRulesTest, ProtocolLogMasks) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"PASS hunter2", "PASS ***"},  {"pass hunter2", "pass ***"}, {"AUTH TLS", "AUTH ***"},
      {"ACCT money", "ACCT ***"},    {"PASSIVE x", "PASSIVE x"},   {"USER me", "USER me"},
  };
  // The input is streamed with each failure so the failing row can be identified.
  for (const Case& c : cases) EXPECT_EQ(MaskCommand(c.in), c.out) << c.in;
  TProtocolLog log;
  // Mask replaces each registered secret inside a reply. The expected text shows that the empty
  // entry masks nothing.
  log.SetSecrets({"hunter2", ""});
  EXPECT_EQ(log.Mask("530 hunter2 is wrong"), "530 *** is wrong");
}

TEST(ExtFtpRulesTest, PrivateAddresses) {
  struct Case {
    const char* address;
    bool is_private;
  } cases[] = {
      {"10.1.2.3", true},     {"172.16.0.1", true},   {"172.31.255.255", true},
      {"172.32.0.1", false},  {"192.168.1.1", true},  {"127.0.0.1", true},
      {"169.254.1.1", true},  {"100.64.0.1", true},   {"0.0.0.0", true},
      {"8.8.8.8", false},     {"::1", true},          {"fd00::1", true},
      {"fe80::1", true},      {"2001:db8::1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPrivateAddress(c.address), c.is_private) << c.address;
}

TEST(ExtFtpRulesTest, PassiveAddressOfAServerBehindNat) {
  struct Case {
    const char* offered;
    const char* peer;
    const char* used;
  } cases[] = {
      {"10.0.0.5", "203.0.113.7", "203.0.113.7"},   // private from a public server: ignored
      {"192.168.1.2", "192.168.1.9", "192.168.1.2"},  // both in the LAN: taken
      {"0.0.0.0", "127.0.0.1", "127.0.0.1"},
      {"198.51.100.2", "203.0.113.7", "198.51.100.2"},  // another public host: taken
  };
  for (const Case& c : cases) EXPECT_EQ(PassiveDataAddress(c.offered, c.peer), c.used) << c.offered;
}

// ---------------------------------------------------------------- scripted peers

std::unique_ptr<TExtFtp> ClientFor(const test::TScriptedFtpServer& server) {
  // A client aimed at the scripted peer on loopback, with a fixed user "user" and password "pw".
  // UseHOSTCommand is off, so no HOST command is sent before the logon. The 10000 timeouts bound a
  // stuck exchange.
  auto ftp = std::make_unique<TExtFtp>();
  ftp->Host = "127.0.0.1";
  ftp->Port = server.Port();
  ftp->Username = "user";
  ftp->SetPassword("pw");
  ftp->UseHOSTCommand = false;
  ftp->ConnectTimeout = 10000;
  ftp->ReadTimeout = 10000;
  return ftp;
}

// Keeps only the commands that start with USER, PASS, SITE, OPEN or ACCT, in the order the peer
// received them. This lets the proxy rows compare logon sequences without the FEAT and OPTS
// traffic around them.
std::vector<std::string> LogonCommands(const std::vector<std::string>& all) {
  std::vector<std::string> out;
  for (const std::string& c : all)
    if (c.rfind("USER", 0) == 0 || c.rfind("PASS", 0) == 0 || c.rfind("SITE", 0) == 0 ||
        c.rfind("OPEN", 0) == 0 || c.rfind("ACCT", 0) == 0)
      out.push_back(c);
  return out;
}

// For each proxy type the client connects to the proxy named in ProxySettings, and passes the
// target from Host and Port as "target.example:2100". The expected commands show how each type
// carries the target and the two logons. For example, fpcmUserPass joins the users and the
// passwords with '@'.
TEST(ExtFtpRulesTest, ProxyLogons) {
  struct Case {
    TFtpProxyType type;
    std::vector<std::string> expected;
  } cases[] = {
      {fpcmUserSite, {"USER puser", "PASS ppw", "USER user@target.example:2100", "PASS pw"}},
      {fpcmSite,
       {"USER puser", "PASS ppw", "SITE target.example:2100", "USER user", "PASS pw"}},
      {fpcmOpen,
       {"USER puser", "PASS ppw", "OPEN target.example:2100", "USER user", "PASS pw"}},
      {fpcmUserPass, {"USER user@puser@target.example:2100", "PASS pw@ppw"}},
      {fpcmTransparent, {"USER puser", "PASS ppw", "USER user", "PASS pw"}},
      {fpcmUserHostFireWallID,
       {"USER user@target.example:2100 puser", "PASS pw", "ACCT ppw"}},
  };
  for (const Case& c : cases) {
    // A copy of the row's type, captured by value into the peer's answer function.
    const TFtpProxyType type = c.type;
    test::TScriptedFtpServer proxy([type](const std::string& cmd) {
      // The peer treats SITE and OPEN as the target being reached, and ends the firewall logon
      // with 230 once ACCT arrives; all other commands get the basic answer.
      if (cmd.rfind("SITE", 0) == 0 || cmd.rfind("OPEN", 0) == 0) return std::string("220 connected");
      // The firewall logon asks for the proxy's account after the password.
      if (type == fpcmUserHostFireWallID && cmd == "PASS pw") return std::string("332 Need account.");
      if (cmd.rfind("ACCT", 0) == 0) return std::string("230 Logged in.");
      return test::BasicAnswer(cmd, {});
    });
    auto ftp = ClientFor(proxy);
    ftp->Host = "target.example";
    ftp->Port = 2100;
    // The field order is proxy type, proxy host, proxy port, proxy user and proxy password.
    ftp->ProxySettings = {c.type, "127.0.0.1", proxy.Port(), "puser", "ppw"};
    // One attempt, without the second flag; on failure the stored error is printed.
    ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
    EXPECT_EQ(LogonCommands(proxy.Commands()), c.expected) << c.type;
  }
}

TEST(ExtFtpRulesTest, Utf8Options) {
  // ForceUtf8 with OPTS: a refused "OPTS UTF8 ON" is followed by the
  // variant some servers want.
  test::TScriptedFtpServer refusing([](const std::string& c) {
    if (c == "OPTS UTF8 ON") return std::string("501 Unknown option.");
    if (c == "OPTS UTF-8 NLST") return std::string("200 OK.");
    return test::BasicAnswer(c, {"MDTM"});
  });
  auto ftp = ClientFor(refusing);
  ftp->ForceUtf8 = true;
  ftp->UseOpts = true;
  ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
  // The refused first option does not stop UTF-8: the accepted second variant sets the encoding.
  EXPECT_EQ(ftp->Encoding(), feUtf8);
  const auto cmds = refusing.Commands();
  EXPECT_NE(std::find(cmds.begin(), cmds.end(), "OPTS UTF-8 NLST"), cmds.end());

  // UseOpts alone: only a server that announces UTF8 gets the option.
  test::TScriptedFtpServer announcing([](const std::string& c) {
    // Every OPTS succeeds, so the count of one shows the client sends "OPTS UTF8 ON" once and does
    // not retry.
    if (c.rfind("OPTS", 0) == 0) return std::string("200 Always in UTF8 mode.");
    return test::BasicAnswer(c, {"UTF8", "MLST type*;size*;modify*;"});
  });
  auto second = ClientFor(announcing);
  second->UseOpts = true;
  ASSERT_TRUE(second->DoConnect(1, false)) << second->IndyError();
  EXPECT_EQ(second->Encoding(), feUtf8);
  const auto cmds2 = announcing.Commands();
  EXPECT_EQ(std::count(cmds2.begin(), cmds2.end(), "OPTS UTF8 ON"), 1);
  // The MLST line in the feature answer is what makes MLSD usable.
  EXPECT_TRUE(second->CanUseMLSD());
}

// Sets TZ for one scope.
class ScopedTimeZone {
 public:
  // Sets TZ and calls tzset, so local-time conversions in the process follow the new zone until
  // the destructor runs.
  explicit ScopedTimeZone(const char* tz) {
    const char* old = std::getenv("TZ");
    // Records whether TZ existed, so the destructor can tell an unset variable from an empty one.
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  // Restores the earlier TZ, or removes it when there was none, then calls tzset again so later
  // conversions use the old zone.
  ~ScopedTimeZone() {
    if (had_) ::setenv("TZ", old_.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

// The peer always answers MDTM with 10:30:00 on 15 January 2020. The server's time is read as UTC,
// and becomes 11:30 local time in winter CET, when the server announces MFMT, announces MDTM with
// a zone suffix, or sends the greeting in the third row. With a bare MDTM feature the 10:30 is
// kept. With AsGMT set, every row gives the raw 10:30.
TEST(ExtFtpRulesTest, MdtmTimeZoneRules) {
  // Central European time as a POSIX rule: needs no time-zone database.
  ScopedTimeZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
  struct Case {
    std::vector<std::string> features;
    std::string greeting;
    std::string local;  // what GetModTime gives without AsGMT
  } cases[] = {
      {{"MFMT"}, "220 ready", "2020-01-15 11:30:00"},  // UTC turned into local time
      {{"MDTM YYYYMMDDHHMMSS[+-TZ];filename"}, "220 ready", "2020-01-15 11:30:00"},
      {{}, "220 Serv-U FTP Server v15 ready", "2020-01-15 11:30:00"},
      {{"MDTM"}, "220 ready", "2020-01-15 10:30:00"},  // the server's time taken as ours
  };
  for (const Case& c : cases) {
    const std::vector<std::string> features = c.features;
    test::TScriptedFtpServer server(
        [features](const std::string& cmd) {
          // A 213 reply carrying the time as YYYYMMDDHHMMSS, with no zone.
          if (cmd.rfind("MDTM ", 0) == 0) return std::string("213 20200115103000");
          return test::BasicAnswer(cmd, features);
        },
        c.greeting);
    auto ftp = ClientFor(server);
    ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", ftp->GetModTime("x", false)), c.local)
        << c.greeting;
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", ftp->GetModTime("x", true)),
              "2020-01-15 10:30:00");
  }
}

TEST(ExtFtpRulesTest, MkdReplyWithReplacementCharacter) {
  // The server could not encode the name and says so with U+FFFD: the
  // client enters the folder by the name it asked for.
  auto made = std::make_shared<std::atomic<bool>>(false);
  test::TScriptedFtpServer server([made](const std::string& c) {
    // CWD fails until MKD has run, so ChangeToNewDir has to create the folder and then enter it
    // again.
    if (c == "CWD ordner") return std::string(*made ? "250 OK." : "550 No such directory.");
    if (c == "MKD ordner") {
      *made = true;
      return std::string("257 \"/ordn\xEF\xBF\xBDr\" created.");
    }
    return test::BasicAnswer(c, {"UTF8"});
  });
  auto ftp = ClientFor(server);
  ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
  // ChangeToNewDir gives 1 in this case, where the folder had to be made first.
  EXPECT_EQ(ftp->ChangeToNewDir("ordner"), 1);
  const auto cmds = server.Commands();
  // Two CWDs by the requested name, the failed one and the one after MKD; none uses the path from
  // the 257 reply.
  EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "CWD ordner"), 2);
  EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "CWD /ordn\xEF\xBF\xBDr"), 0);
}

// Every logon is refused with 530. A repeat count of 0 or 1 gives a single attempt and 3 gives
// three, counted by the USER commands the peer got. The stored error carries the 530 reply.
TEST(ExtFtpRulesTest, ConnectAttempts) {
  struct Case {
    int repeat;
    int attempts;
  } cases[] = {{0, 1}, {1, 1}, {3, 3}};
  for (const Case& c : cases) {
    test::TScriptedFtpServer server([](const std::string& cmd) {
      if (cmd.rfind("PASS", 0) == 0) return std::string("530 Login incorrect.");
      return test::BasicAnswer(cmd, {});
    });
    auto ftp = ClientFor(server);
    EXPECT_FALSE(ftp->DoConnect(c.repeat, false));
    EXPECT_EQ(ftp->IndyError(), "Reported error: 530 Login incorrect.");
    const auto cmds = server.Commands();
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "USER user"), c.attempts) << c.repeat;
  }
}

TEST(ExtFtpRulesTest, MuteServerEndsTheConnectInATimeOut) {
  // A peer that takes the connection and never says a word: neither the
  // greeting nor an implicit TLS handshake may wait for ever.
  const int mute = ::socket(AF_INET6, SOCK_STREAM, 0);
  ASSERT_GE(mute, 0);
  sockaddr_in6 a{};
  a.sin6_family = AF_INET6;
  a.sin6_addr = in6addr_loopback;
  ASSERT_EQ(::bind(mute, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
  ASSERT_EQ(::listen(mute, 8), 0);
  socklen_t len = sizeof(a);
  ::getsockname(mute, reinterpret_cast<sockaddr*>(&a), &len);
  const uint16_t port = ntohs(a.sin6_port);
  // Mode 0 waits for a greeting, and mode 3 (implicit TLS) waits in the handshake. With 300
  // timeouts and two attempts, both must fail with an error mentioning "timed out".
  for (int mode : {0, 3}) {
    TExtFtp ftp("/nonexistent/", "root.pem", "client.crt", "client.key", "");
    ftp.Host = "::1";
    ftp.SetUseIPv6(true);
    ftp.Port = port;
    ftp.Username = "user";
    ftp.ConnectTimeout = 300;
    ftp.ReadTimeout = 300;
    ftp.SetSecureTransfer(mode);
    EXPECT_FALSE(ftp.DoConnect(2, false)) << mode;
    EXPECT_NE(ftp.IndyError().find("timed out"), std::string::npos) << mode;
  }
  ::close(mute);
}

// CurrentDir is taken from the CWD reply when the reply holds an absolute path, either quoted or
// after "is". Otherwise the client asks with PWD. Because the peer answers PWD with "/from/pwd"
// only after the CWD, the last two rows show that the PWD came afterwards.
TEST(ExtFtpRulesTest, CurrentFolderFromTheCwdReply) {
  struct Case {
    std::string reply;    // to "CWD backup/2020"
    std::string current;  // CurrentDir afterwards
  } cases[] = {
      {"250 \"/home/u/backup/2020\" is the current directory.", "/home/u/backup/2020"},
      {"250 OK. Current directory is /home/u/backup/2020", "/home/u/backup/2020"},
      {"250 Directory changed to backup/2020", "/from/pwd"},  // relative: asked by PWD
      {"250 CWD command successful.", "/from/pwd"},
  };
  for (const Case& c : cases) {
    bool entered = false;
    // The row and the flag are captured by reference; both outlive the peer, which is destroyed at
    // the end of each loop pass.
    test::TScriptedFtpServer server([&c, &entered](const std::string& cmd) {
      if (cmd == "CWD backup/2020") {
        entered = true;
        return c.reply;
      }
      if (cmd == "PWD" && entered) return std::string("257 \"/from/pwd\" is the current directory.");
      return test::BasicAnswer(cmd, {});
    });
    auto ftp = ClientFor(server);
    ASSERT_TRUE(ftp->DoConnect(1, false)) << ftp->IndyError();
    EXPECT_TRUE(ftp->ChangeToDir("backup/2020")) << c.reply;
    EXPECT_EQ(ftp->CurrentDir(), c.current) << c.reply;
  }
}

}  // namespace
}  // namespace sv
