// PBKDF2 with HMAC-SHA1 (RFC 8018), the key derivation of encrypted files and
// zip entries. Every file gets a fresh salt and so a full derivation: with
// 1000 iterations it is most of the cost of encrypting a small file, which is
// why this routine keeps the two HMAC pad states and runs the SHA-1 block
// function directly instead of rebuilding an HMAC for every iteration. The
// bytes are those of any PBKDF2-HMAC-SHA1.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sv {

// Derives `out_len` bytes from `password` and `salt` in `iterations` rounds
// into `out`. False only when the hash primitives fail.
bool DerivePbkdf2Sha1(const uint8_t* password, size_t password_len, const uint8_t* salt,
                      size_t salt_len, int iterations, uint8_t* out, size_t out_len);

}  // namespace sv
