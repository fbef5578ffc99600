// sv_filetool: runs the engine's single-file formats on files from the
// command line, for the interoperability scripts and the benchmark. Not a
// user feature and not installed.
//
//   sv_filetool gzip SRC DEST [-level 0-3] [-password P [-mode M]] [-verify]
//   sv_filetool gunzip SRC DEST [-password P]
//   sv_filetool encrypt SRC DEST -password P [-mode M] [-verify]
//   sv_filetool decrypt SRC DEST -password P
//   sv_filetool compare COPY REFERENCE [-gz] [-password P]
//   sv_filetool info FILE
//
// Exit status 0 on success; otherwise the result word is printed with its
// text and the status is 1 (2 for a usage error). Destinations are replaced.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/aes_encryption.h"
#include "engine/backup_probes.h"
#include "engine/compare_threads.h"
#include "engine/copy_dispatcher.h"
#include "engine/enc_threads.h"
#include "foundation/error_texts.h"

namespace {

using namespace sv;

constexpr int kBufSize = 1 << 20;

int Usage() {
  std::fprintf(stderr,
               "usage: sv_filetool gzip|gunzip|encrypt|decrypt|compare|info FILE [FILE] "
               "[-level N] [-password P] [-mode M] [-verify] [-gz]\n");
  return 2;
}

int Finish(TCopyThread& w, const std::string& name) {
  w.Start();
  w.WaitFor();
  if (w.ErrorCode() == 0) return 0;
  std::fprintf(stderr, "error 0x%04X: %s\n", static_cast<unsigned>(w.ErrorCode()),
               GetCopyErrorText(w.ErrorCode(), name, w.SysErrorMsg()).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string cmd = argv[1];
  std::vector<std::string> files;
  std::string password;
  bool have_password = false, verify = false, gz = false;
  int level = 2, mode = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-password" && i + 1 < argc) {
      password = argv[++i];
      have_password = true;
    } else if (a == "-mode" && i + 1 < argc) {
      mode = std::atoi(argv[++i]);
    } else if (a == "-level" && i + 1 < argc) {
      level = std::atoi(argv[++i]);
    } else if (a == "-verify") {
      verify = true;
    } else if (a == "-gz") {
      gz = true;
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else {
      files.push_back(a);
    }
  }
  std::unique_ptr<TEncryption> enc;
  if (have_password) enc = std::make_unique<TEncryption>(password, mode, 65536);

  if (cmd == "info" && files.size() == 1) {
    TGzFileInfo info;
    const bool ok = IsEncFile(files[0]) ? GetEncFileInfo(files[0], info)
                                        : GetGzFileInfo(files[0], info);
    if (!ok) {
      std::fprintf(stderr, "no header recognised\n");
      return 1;
    }
    std::printf("name=%s time=%u attr=%u csize=%lld usize=%lld encrypted=%d mode=%d\n",
                info.Filename.c_str(), info.UnixTime, info.Attr,
                static_cast<long long>(info.CSize), static_cast<long long>(info.USize),
                info.Encrypted ? 1 : 0, info.EncMode);
    return 0;
  }
  if (files.size() != 2) return Usage();
  const TCopyOptions base = CopyOptions({coOverwrite, coAttributes, coTimeStamp, coCheckTime}) |
                            (verify ? CopyOptionBit(coVerify) : 0);
  if (cmd == "gzip" || cmd == "encrypt") {
    if (cmd == "encrypt" && !enc) return Usage();
    TWinCopyThread w(files[0], files[1], enc.get(),
                     base | (cmd == "gzip" ? CopyOptionBit(coCompress) : 0), kBufSize);
    w.SetCompressionLevel(static_cast<TZCompressionLevel>(level & 3));
    return Finish(w, files[1]);
  }
  if (cmd == "gunzip") {
    TGUnZipThread w(files[0], files[1], enc.get(), kBufSize);
    w.Overwrite = true;
    return Finish(w, files[1]);
  }
  if (cmd == "decrypt") {
    if (!enc) return Usage();
    TDecryptThread w(files[0], files[1], enc.get(), kBufSize);
    w.Overwrite = true;
    return Finish(w, files[1]);
  }
  if (cmd == "compare") {
    TCompareThread w(files[0], files[1], enc.get(), gz, false, kBufSize);
    return Finish(w, files[0]);
  }
  return Usage();
}
