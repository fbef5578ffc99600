// TExtFtp: the data channels (passive and active, clear or TLS with the
// control channel's session resumed), keep-alive NOOPs during transfers and
// the detailed listing of the current folder.
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "foundation/format.h"
#include "foundation/translate.h"
#include "net/ext_ftp.h"
#include "net/ftp_fault.h"
#include "platform/win_errors.h"

namespace sv {

namespace {

using Clock = std::chrono::steady_clock;

int64_t MsSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

TFtpFault DataFault(int code) {
  if (code == ERROR_TIMEOUT) return TFtpFault::ReadTimeout;
  if (code == ERROR_BROKEN_PIPE) return TFtpFault::Closed;
  return TFtpFault::Socket;
}

constexpr size_t kDataBuffer = 256 * 1024;

}  // namespace

// One data transfer: opens the data channel for a command, moves the bytes,
// sends keep-alive NOOPs when they are due and reads the final reply.
class TFtpTransfer {
 public:
  explicit TFtpTransfer(TExtFtp& ftp) : f_(ftp), start_(Clock::now()), last_noop_(start_) {}

  void Open(const std::string& command) {
    std::string address;
    uint16_t port = 0;
    if (f_.Passive) {
      PassiveAddress(address, port);
      if (data_.ConnectAddress(address, port, f_.ConnectTimeout) != 0) {
        throw EFtpFault(TFtpFault::Socket, _("Could not open FTP data connection") + ": " + data_.Message());
      }
    } else {
      ActivePort();
    }
    f_.SendLine(command);
    const TFtpReply reply = f_.ReadReply(f_.ReadTimeout);
    if (reply.Code >= 400) {
      throw EFtpFault(TFtpFault::Protocol, std::to_string(reply.Code) + " " + reply.Text(), reply.Code);
    }
    if (reply.Code != 125 && reply.Code != 150) {
      // A server that has nothing to send may answer at once.
      finished_ = true;
      return;
    }
    if (!f_.Passive) {
      if (int code = listener_.Accept(data_, f_.ListenTimeout))
        throw EFtpFault(DataFault(code), listener_.Message());
      listener_.Close();
    }
    if (f_.data_protection_ == dpPrivate && f_.tls_) {
      SSL_SESSION* session = f_.tls_->NextSession();
      if (!session && f_.ctrl_.Ssl()) session = SSL_get_session(f_.ctrl_.Ssl());
      if (data_.StartTls(f_.tls_->Handle(), f_.Host, session, f_.DataTimeout(), f_.tls_.get()) != 0) {
        const std::string message = data_.Message();
        data_.Close();
        // The server tells why on the control channel (a refused session
        // reuse, say); without that the handshake's reason stands.
        std::string text = message;
        int reply_code = 0;
        try {
          const TFtpReply r = f_.ReadReply(std::min(f_.ReadTimeout, 5000));
          text = std::to_string(r.Code) + " " + r.Text();
          reply_code = r.Code;
        } catch (const EFtpFault&) {
        }
        throw EFtpFault(TFtpFault::Protocol, text, reply_code);
      }
      f_.data_session_reused_ = data_.SessionReused();
    }
    start_ = last_noop_ = Clock::now();
  }

  bool Finished() const { return finished_; }

  void Send(const uint8_t* data, size_t count) {
    // In slices: on a slow line a whole buffer takes long, and keep-alives
    // fall due in between.
    constexpr size_t kSlice = 64 * 1024;
    for (size_t done = 0; done < count;) {
      const size_t n = std::min(kSlice, count - done);
      if (int code = data_.Send(data + done, n, f_.DataTimeout()))
        throw EFtpFault(DataFault(code), data_.Message());
      done += n;
      KeepAlive();
    }
  }

  // 0 at the end of the data.
  size_t Receive(uint8_t* data, size_t count) {
    size_t got = 0;
    if (int code = data_.Receive(data, count, got, f_.DataTimeout()))
      throw EFtpFault(DataFault(code), code == ERROR_TIMEOUT ? _("Read timed out.") : data_.Message());
    KeepAlive();
    return got;
  }

  // Closes the data channel and reads the transfer's final reply (skipping
  // the replies of keep-alive NOOPs). Returns it.
  TFtpReply Finish() {
    // The tickets a TLS server sent on this channel resume later channels.
    data_.PumpTls();
    data_.Close();
    if (finished_) return f_.last_reply_;
    TFtpReply final_reply;
    for (;;) {
      AwaitReply();
      final_reply = f_.ReadReply(f_.DataTimeout());
      if (final_reply.Code == 200 && noops_ > 0) {
        --noops_;
        continue;
      }
      break;
    }
    // Servers that answer NOOPs only after the transfer.
    while (noops_ > 0) {
      --noops_;
      try {
        f_.ReadReply(std::min(f_.ReadTimeout, 2000));
      } catch (const EFtpFault& e) {
        if (e.Kind() != TFtpFault::ReadTimeout) throw;
        break;
      }
    }
    f_.last_reply_ = final_reply;
    return final_reply;
  }

 private:
  void PassiveAddress(std::string& address, uint16_t& port) {
    const bool v6 = f_.ctrl_.Family() == AF_INET6;
    if (f_.use_epsv_ || v6) {
      const TFtpReply& r = f_.SendCmd("EPSV");
      if (r.Code == 229 && ParseEpsvReply(r.Text(), port)) {
        address = f_.ctrl_.PeerAddress();
        return;
      }
      if (v6) throw EFtpFault(TFtpFault::Protocol, std::to_string(r.Code) + " " + r.Text(), r.Code);
      f_.use_epsv_ = false;
    }
    const TFtpReply& r = f_.SendCmd("PASV", {227});
    if (!ParsePasvReply(r.Text(), address, port))
      throw EFtpFault(TFtpFault::Protocol, _("Invalid PASV reply") + ": " + r.Text(), r.Code);
    const std::string peer = f_.ctrl_.PeerAddress();
    const std::string chosen = PassiveDataAddress(address, peer);
    if (chosen != address) {
      f_.log_.Status(Format(_("Passive address %s ignored, using %s"), {address, peer}));
      address = chosen;
    }
  }

  void ActivePort() {
    const std::string local = f_.ctrl_.LocalAddress();
    if (listener_.Listen(local) != 0) throw EFtpFault(TFtpFault::Socket, listener_.Message());
    const uint16_t port = listener_.LocalPort();
    const bool v6 = local.find(':') != std::string::npos;
    if (f_.use_epsv_ || v6) {
      f_.SendCmd("EPRT |" + std::string(v6 ? "2" : "1") + "|" + local + "|" + std::to_string(port) + "|",
                 {200});
    } else {
      std::string a = local;
      for (char& c : a)
        if (c == '.') c = ',';
      f_.SendCmd("PORT " + a + "," + std::to_string(port / 256) + "," + std::to_string(port % 256), {200});
    }
  }

  // An upload's last bytes may sit in the socket buffers for a long time
  // on a slow line: the keep-alives go on until the server answers.
  void AwaitReply() {
    if (!f_.keepalive_active_) return;
    const Clock::time_point since = Clock::now();
    while (f_.ctrl_buffer_.find('\n') == std::string::npos && !f_.ctrl_.Readable(100)) {
      if (!f_.ctrl_.IsOpen()) return;
      if (MsSince(since) >= f_.DataTimeout()) throw EFtpFault(TFtpFault::ReadTimeout, _("Read timed out."));
      KeepAlive();
    }
  }

  void KeepAlive() {
    if (!f_.keepalive_active_) return;
    const int64_t running = MsSince(start_);
    if (running < f_.KeepAliveIdle) return;
    if (noops_ > 0 && MsSince(last_noop_) < f_.KeepAliveInterval) return;
    f_.SendLine("NOOP");
    ++noops_;
    last_noop_ = Clock::now();
  }

  TExtFtp& f_;
  TNetSocket data_;
  TNetSocket listener_;
  bool finished_ = false;
  int noops_ = 0;
  Clock::time_point start_;
  Clock::time_point last_noop_;
};

void TExtFtp::TransferOut(const std::string& command, TStream& source) {
  RunDataCommand(command, [&](TFtpTransfer& t, std::vector<uint8_t>& buf, int64_t& count) {
    int64_t n = 0;
    try {
      n = source.Read(buf.data(), static_cast<int64_t>(buf.size()));
    } catch (const std::exception& e) {
      throw EFtpFault(TFtpFault::Other, e.what());
    }
    if (n <= 0) return false;
    t.Send(buf.data(), static_cast<size_t>(n));
    count += n;
    if (OnWork) OnWork(true, count);
    return true;
  });
}

void TExtFtp::TransferIn(const std::string& command, TStream& dest, bool progress) {
  const TFtpReply r =
      RunDataCommand(command, [&](TFtpTransfer& t, std::vector<uint8_t>& buf, int64_t& count) {
        const size_t n = t.Receive(buf.data(), buf.size());
        if (n == 0) return false;
        try {
          dest.WriteBuffer(buf.data(), static_cast<int64_t>(n));
        } catch (const std::exception& e) {
          throw EFtpFault(TFtpFault::Other, e.what());
        }
        count += static_cast<int64_t>(n);
        if (progress && OnWork) OnWork(false, count);
        return true;
      });
  if (r.Code >= 400) throw EFtpFault(TFtpFault::Protocol, std::to_string(r.Code) + " " + r.Text(), r.Code);
}

TFtpReply TExtFtp::RunDataCommand(const std::string& command, const TDataStep& step) {
  DrainPending();
  TFtpTransfer t(*this);
  t.Open(command);
  if (!t.Finished()) {
    std::vector<uint8_t> buf(kDataBuffer);
    int64_t count = 0;
    while (step(t, buf, count)) {
    }
  }
  return t.Finish();
}

void TExtFtp::List() {
  const bool mlsd = CanUseMLSD();
  TMemoryStream data;
  if (mlsd) {
    TransferIn("MLSD", data, false);
  } else {
    // "-a" shows the names that begin with a dot (on most servers); a
    // server that takes it for a name gets the plain command.
    try {
      TransferIn("LIST -a", data, false);
    } catch (const EFtpFault& e) {
      if (e.Kind() != TFtpFault::Protocol || e.ReplyCode() < 500) throw;
      data.Clear();
      TransferIn("LIST", data, false);
    }
  }
  const std::string text(data.Bytes().begin(), data.Bytes().end());
  std::vector<TFtpListItem> items;
  size_t pos = 0;
  // Names are decoded line by line in the control channel's encoding.
  std::string decoded;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    decoded += Decode(text.substr(pos, end - pos)) + "\n";
    pos = end + 1;
  }
  listing_ = ParseListing(decoded, mlsd, Now());
}

}  // namespace sv
