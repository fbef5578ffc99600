// Where the salts of TEncryption come from: a cryptographic generator
// (OpenSSL's RAND_bytes) unless a test installs a fixed source for one scope.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sv {

class TSaltSource {
 public:
  virtual ~TSaltSource() = default;
  // Fills `length` bytes; false when no random bytes could be had.
  virtual bool Fill(uint8_t* data, size_t length) const = 0;

  // The process-wide source: RAND_bytes unless a test installed another.
  static const TSaltSource& Current();
};

// Installs `fake` as the current source for the lifetime of this object.
// Tests only.
class ScopedSaltSource {
 public:
  explicit ScopedSaltSource(const TSaltSource& fake);
  ~ScopedSaltSource();
  ScopedSaltSource(const ScopedSaltSource&) = delete;
  ScopedSaltSource& operator=(const ScopedSaltSource&) = delete;

 private:
  const TSaltSource* previous_;
};

// Repeats a fixed byte sequence (cut or cycled to the length asked).
class FixedSaltSource : public TSaltSource {
 public:
  explicit FixedSaltSource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  bool Fill(uint8_t* data, size_t length) const override;

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace sv
