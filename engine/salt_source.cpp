/*
 * Keeps the process-wide salt source in an atomic pointer, which starts at a static RAND_bytes
 * source. A scoped object swaps in another source and restores the previous one when it is
 * destroyed.
 */
#include "engine/salt_source.h"

#include <openssl/rand.h>

#include <atomic>
#include <climits>

namespace sv {
namespace {

class RandSaltSource : public TSaltSource {
 public:
  bool Fill(uint8_t* data, size_t length) const override {
    // RAND_bytes takes an int length, so a larger request fails instead of being truncated.
    if (length > INT_MAX) return false;
    return RAND_bytes(data, static_cast<int>(length)) == 1;
  }
};

const RandSaltSource kRandSource;
std::atomic<const TSaltSource*> g_current{&kRandSource};

}  // namespace

const TSaltSource& TSaltSource::Current() { return *g_current.load(); }

ScopedSaltSource::ScopedSaltSource(const TSaltSource& fake)
    : previous_(g_current.exchange(&fake)) {}

ScopedSaltSource::~ScopedSaltSource() { g_current.store(previous_); }

bool FixedSaltSource::Fill(uint8_t* data, size_t length) const {
  if (bytes_.empty()) return false;
  for (size_t i = 0; i < length; ++i) data[i] = bytes_[i % bytes_.size()];
  return true;
}

}  // namespace sv
