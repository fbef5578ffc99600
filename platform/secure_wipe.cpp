/*
 * Overwrites a string's or byte vector's contents with zeros through a volatile pointer, then
 * empties it and asks it to release its buffer.
 */
#include "platform/secure_wipe.h"

namespace sv {

void WipeString(std::string& s) {
  volatile char* p = s.data();
  for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
  s.shrink_to_fit();
}

void WipeBytes(std::vector<uint8_t>& v) {
  volatile uint8_t* p = v.data();
  for (size_t i = 0; i < v.size(); ++i) p[i] = 0;
  v.clear();
  v.shrink_to_fit();
}

}  // namespace sv
