// Digests of streams (MD5, SHA-1, SHA-256) through OpenSSL's EVP interface,
// as lower-case hexadecimal text: the update check compares a download with
// its published ".md5" or ".sha256" value.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

class TStream;

constexpr int hkMd5 = 0;
constexpr int hkSha1 = 1;
constexpr int hkSha256 = 2;

// Progress of CalcStreamHash: Event 0 with the stream size before the first
// read, per read Event 3 with the bytes read and Event 2 with the new
// position, Event 1 with the stream size at the end.
using THashCallback = void (*)(void* UserData, int Event, int64_t Value);

// The digest of Stream from its current position to its end (Kind 1 SHA-1,
// 2 SHA-256, any other MD5), read in blocks of BufferSize. Returns false and
// an empty Digest when a read delivers nothing before the end (the stream
// was cut short). Read failures of the stream raise as the stream raises.
bool CalcStreamHash(int Kind, TStream& Stream, uint32_t BufferSize, std::string& Digest,
                    THashCallback Callback = nullptr, void* UserData = nullptr);

}  // namespace sv
