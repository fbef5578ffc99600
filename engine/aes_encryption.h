// Password-based AES in the WinZip AES scheme: a random salt, PBKDF2-HMAC-SHA1
// (1000 iterations) for the AES key, the authentication key and a 2-byte
// password verifier, AES in counter mode (16-byte little-endian counter
// starting at 1) and an HMAC-SHA1 code over the encrypted bytes, of which the
// first 10 bytes are stored. Stream layout:
//   salt (8/12/16 bytes) | verifier (2) | encrypted data | code (10).
// The object is owned by its creator; workers borrow it. One run at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/file_progress.h"
#include "foundation/stream.h"

namespace sv {

class TPauseGate;

enum TOpResult { orOk, orError, orUserBreak };

// Key mode, password and the state of one encryption or decryption run.
class TCrypt {
 public:
  // Keeps the first 128 bytes of the password; `mode` as SetKeyMode takes it.
  TCrypt(const std::string& password, int mode, int buf_size);
  virtual ~TCrypt();
  TCrypt(const TCrypt&) = delete;
  TCrypt& operator=(const TCrypt&) = delete;

  // 1, 2, 3 (AES-128/192/256) as given; anything else by the length of the
  // kept password: below 32 bytes 1, 48 and more 3, otherwise 2.
  void SetKeyMode(int value);
  int KeyMode() const { return FMode; }
  int SaltLength() const { return 4 + 4 * FMode; }
  int GetHeaderSize() const { return SaltLength() + 2; }
  static int GetTrailerSize() { return 10; }

  // The pause gate to wait on before each buffer (borrowed; nullptr for none).
  void SetEvent(TPauseGate* event) { FEvent = event; }

  // Encrypts in place, then feeds the encrypted bytes to the authentication.
  void EncryptBlock(uint8_t* buffer, size_t length);
  // Feeds the encrypted bytes to the authentication, then decrypts in place.
  void DecryptBlock(uint8_t* buffer, size_t length);
  // Finishes the authentication and writes its first 10 bytes; false when
  // the write fails.
  bool WriteTrailer(TStream& dest);
  // Reads a salt of the current mode, derives the keys and compares the
  // stored verifier; false on a mismatch (wrong password or key mode) or a
  // read error.
  bool ReadHeader(TStream& source);
  // Finishes the authentication and compares the stored 10 bytes; false on a
  // mismatch or a read error.
  bool ReadTrailer(TStream& source);

 protected:
  // Derives keys and verifier from the password and `salt`, and starts a run.
  // Returns the 2 verifier bytes.
  bool StartRun(const uint8_t* salt, uint8_t verifier[2]);
  void WaitIfPaused() const;

  int FMode = 1;
  struct CryptCtx;
  std::unique_ptr<CryptCtx> FCryptCtx;
  std::string FPwd;
  // The largest buffer a stream routine takes (made for each stream, no
  // larger than its data, so that an idle cipher object holds none).
  uint32_t CBufSize;
  TPauseGate* FEvent = nullptr;
};

// TCrypt with salts and the stream routines the engine calls.
class TEncryption : public TCrypt {
 public:
  TEncryption(const std::string& password, int mode, int buf_size);
  ~TEncryption() override;

  // Progress reports (acEncrypt/acDecrypt, running total, speed-limit flag),
  // called in the thread that runs the stream routine.
  void SetOnProgress(TFileProgressEvent handler) { FOnProgress = std::move(handler); }

  // Draws a salt, derives the keys, starts a run and writes salt and
  // verifier; false when no salt could be drawn or the write fails.
  bool WriteHeader(TStream& dest);

  // Header, the rest of `source` encrypted (read until a read brings
  // nothing), authentication code. orUserBreak as soon as `cancel` answers
  // true (no code is written then).
  TOpResult EncryptStreamEx(TStream& source, TStream& dest, bool speed_limit,
                            const TStatusEvent& cancel = nullptr);
  bool EncryptStream(TStream& source, TStream& dest, bool speed_limit);

  // Checks and decrypts `length` bytes of encrypted stream (salt to code)
  // from the source's position; `dest` nullptr only checks. The plain data
  // reaches `dest` before the code is checked: a caller must treat the
  // output as void unless the result is orOk.
  TOpResult DecryptStreamEx(TStream& source, TStream* dest, int64_t length, bool speed_limit,
                            const TStatusEvent& cancel = nullptr);
  bool DecryptStream(TStream& source, TStream* dest, int64_t length, bool speed_limit);

 private:
  // One block of a stream routine: runs `block`, then asks `cancel`. orOk to
  // go on; orError when the block threw, orUserBreak when cancelled (the run
  // is ended in both cases).
  TOpResult RunBlock(const std::function<void()>& block, const TStatusEvent& cancel);
  void Report(TFileAction action, int64_t total, bool speed_limit) {
    if (FOnProgress) FOnProgress(action, total, speed_limit);
  }
  TFileProgressEvent FOnProgress;
};

}  // namespace sv
