// Wiping secrets (passwords, keys) from memory once they are no longer
// needed: the bytes are overwritten through a volatile pointer, so the
// compiler cannot drop the stores as dead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sv {

// Overwrites every byte of `s` with 0, then empties it and gives its buffer
// back.
void WipeString(std::string& s);
void WipeBytes(std::vector<uint8_t>& v);

}  // namespace sv
