// The key material of the password codec (engine/password_codec.h) and the
// constant table it is combined with. Chosen once for this suite; every
// program that reads or writes stored passwords uses these same values, so
// they must never change, or stored passwords can no longer be read.
//
// This is obfuscation, not protection: anyone holding the program can derive
// the key. It keeps passwords in task and settings files from being read at
// a glance, nothing more. Files that hold them must be protected by their
// permissions.
#pragma once

#include <cstdint>

namespace sv {

// 48 hexadecimal digits: 24 bytes.
inline constexpr char kCodecKeyMaterial[] = "8F0FC226AF112E570688D4CF880D3E23628CD9AEF864DE30";

// Combined by exclusive-or with the material bytes of the same position.
inline constexpr uint8_t kCodecXorTable[24] = {
    0x44, 0x8F, 0xB2, 0xFD, 0x5A, 0x32, 0x4B, 0xA2, 0x0E, 0xAC, 0xE1, 0xA6,
    0x51, 0x7A, 0x45, 0x90, 0xBF, 0xC8, 0xAD, 0x34, 0x62, 0xD1, 0xB2, 0xCE};

}  // namespace sv
