/*
 * Builds, recognizes and clears the reserved temporary names of the copy. ReservedTempName and
 * IsReservedTempName share one pattern (a leading dot, the marker and an 8-character random tail),
 * and RemoveTempLeftovers deletes files that IsReservedTempName accepts.
 */
#include "backup/run/copy_temp_names.h"

#include <random>
#include <vector>

#include "platform/file_system.h"

namespace sv {

namespace {

constexpr char kMarker[] = ".svtmp-";
constexpr size_t kMarkerLength = sizeof(kMarker) - 1;
constexpr size_t kRandomLength = 8;
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";

std::string RandomPart() {
  thread_local std::mt19937_64 engine{std::random_device{}()};
  // The upper bound leaves out the terminating null, so each character is one of the 36 letters
  // and digits.
  std::uniform_int_distribution<size_t> pick(0, sizeof(kAlphabet) - 2);
  std::string s(kRandomLength, 'x');
  for (char& c : s) c = kAlphabet[pick(engine)];
  return s;
}

bool IsRandomPart(const std::string& s) {
  if (s.size() != kRandomLength) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

}  // namespace

std::string ReservedTempName(const std::string& final_name) {
  const size_t slash = final_name.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : final_name.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? final_name : final_name.substr(slash + 1);
  // 255 bytes minus the leading dot (1), the marker (7) and the random part (8) leaves 239 bytes
  // for the base.
  const size_t room = 255 - 1 - kMarkerLength - kRandomLength;
  if (base.size() > room) {
    base.resize(room);
    // Never end inside a UTF-8 sequence.
    while (!base.empty() && (static_cast<unsigned char>(base.back()) & 0xC0) == 0x80) base.pop_back();
    if (!base.empty() && (static_cast<unsigned char>(base.back()) & 0x80) != 0) base.pop_back();
  }
  return folder + "." + base + kMarker + RandomPart();
}

bool IsReservedTempName(const std::string& name) {
  if (name.size() < 1 + kMarkerLength + kRandomLength || name[0] != '.') return false;
  // The marker must sit directly before the last 8 characters.
  const size_t marker = name.size() - kRandomLength - kMarkerLength;
  return name.compare(marker, kMarkerLength, kMarker) == 0 &&
         IsRandomPart(name.substr(name.size() - kRandomLength));
}

int RemoveTempLeftovers(const std::string& folder, const std::set<std::string>& keep) {
  FileSystem& fs = FileSystem::Current();
  std::vector<DirEntry> entries;
  // A folder that cannot be listed removes nothing and reports 0.
  if (fs.ListDir(folder, &entries) != 0) return 0;
  int removed = 0;
  for (const DirEntry& e : entries) {
    if (e.kind != DirEntry::kFile || !IsReservedTempName(e.name) || keep.count(e.name)) continue;
    if (fs.RemoveFile(folder + "/" + e.name) == 0) ++removed;
  }
  return removed;
}

}  // namespace sv
