/*
 * Classifies a file as a program kind by reading its first bytes and, for some formats, their
 * headers. ELF files are sorted into windowed or console programs by their DT_NEEDED library list.
 * That list is read by walking the program headers to the dynamic segment, then mapping its
 * string-table address to a file offset through a load segment. PE files are sorted by the
 * subsystem word of their optional header. A small reader class does every seek-and-read in the
 * file's byte order.
 */
#include "foundation/exe_type.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace sv {
namespace {

// These caps limit how much the dynamic segment and the string table may claim. A larger stated
// size makes ReadElfNeeded fail instead of allocating it.
constexpr uint64_t kMaxDynamicBytes = 1 << 20;
constexpr uint64_t kMaxStrtabBytes = 4 << 20;

class ByteReader {
 public:
  ByteReader(std::ifstream& in, bool big_endian) : in_(in), big_(big_endian) {}

  bool Read(uint64_t offset, void* out, size_t n) {
    // A short read earlier sets the stream's fail and eof flags, which would make this seek and
    // every later read fail.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(static_cast<char*>(out), static_cast<std::streamsize>(n));
    return static_cast<size_t>(in_.gcount()) == n;
  }
  // Reads width bytes (at most 8) as an unsigned integer in the file's byte order. For example,
  // bytes 01 02 read little-endian give 0x0201.
  bool U(uint64_t offset, size_t width, uint64_t* value) {
    unsigned char b[8];
    if (!Read(offset, b, width)) return false;
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i) {
      size_t k = big_ ? i : width - 1 - i;
      v = (v << 8) | b[k];
    }
    *value = v;
    return true;
  }

 private:
  std::ifstream& in_;
  bool big_;
};

struct LoadSegment {
  uint64_t vaddr, offset, filesz;
};

// A library counts when its name starts with one of these prefixes, so versioned names like
// "libQt5Gui.so.5" match.
bool LinksToolkit(const std::vector<std::string>& needed) {
  static const char* const kToolkits[] = {"libQt5Gui", "libQt6Gui", "libQt5Widgets",
                                          "libQt6Widgets", "libgtk-", "libgdk-",
                                          "libX11.", "libwayland-client", "libSDL2",
                                          "libSDL3", "libglfw", "libwx_"};
  for (const auto& lib : needed)
    for (const char* t : kToolkits)
      if (lib.rfind(t, 0) == 0) return true;
  return false;
}

TExeType PeType(std::ifstream& in) {
  ByteReader r(in, false);
  uint64_t lfanew = 0;
  char sig[4] = {};
  // The 32-bit value at 0x3C gives the offset of the newer header. An unreadable offset or header
  // leaves the file as plain MS-DOS.
  if (!r.U(0x3C, 4, &lfanew) || !r.Read(lfanew, sig, 2)) return etMsDos;
  if (sig[0] == 'N' && sig[1] == 'E') return etWin16;
  if (!r.Read(lfanew, sig, 4) || std::memcmp(sig, "PE\0\0", 4) != 0) return etMsDos;
  // The subsystem word sits at the same place in PE32 and PE32+ headers.
  uint64_t subsystem = 0;
  // The subsystem sits 24 bytes past the signature and file header plus 68 into the optional
  // header. Subsystem 2 is the GUI one, and every other value counts as console.
  if (!r.U(lfanew + 24 + 68, 2, &subsystem)) return etMsDos;
  return subsystem == 2 ? etGui : etConsole;
}

bool IsDesktopEntry(const std::string& file_name, const std::string& head) {
  const std::string ext = ".desktop";
  // The name must be longer than ".desktop", so a file named only ".desktop" is judged by its
  // contents.
  if (file_name.size() > ext.size() &&
      file_name.compare(file_name.size() - ext.size(), ext.size(), ext) == 0)
    return true;
  return head.rfind("[Desktop Entry]", 0) == 0;
}

}  // namespace

bool ReadElfNeeded(const std::string& file_name, std::vector<std::string>* needed) {
  needed->clear();
  std::ifstream in(file_name, std::ios::binary);
  unsigned char ident[16] = {};
  if (!in.read(reinterpret_cast<char*>(ident), 16) || std::memcmp(ident, "\x7f" "ELF", 4) != 0)
    return false;
  // Byte 4 of the ELF identification gives the class (1 for 32-bit, 2 for 64-bit). Byte 5 gives
  // the data encoding, where 2 means big-endian.
  const bool is64 = ident[4] == 2;
  if (ident[4] != 1 && ident[4] != 2) return false;
  ByteReader r(in, ident[5] == 2);
  const size_t word = is64 ? 8 : 4;
  uint64_t phoff = 0, phentsize = 0, phnum = 0;
  // These are e_phoff, e_phentsize and e_phnum. An entry smaller than the standard program header
  // size is rejected, because fields would be read from the next entry.
  if (!r.U(is64 ? 0x20 : 0x1C, word, &phoff) || !r.U(is64 ? 0x36 : 0x2A, 2, &phentsize) ||
      !r.U(is64 ? 0x38 : 0x2C, 2, &phnum) || phentsize < (is64 ? 56u : 32u))
    return false;

  std::vector<LoadSegment> loads;
  uint64_t dyn_off = 0, dyn_size = 0;
  for (uint64_t i = 0; i < phnum; ++i) {
    uint64_t ph = phoff + i * phentsize, type = 0, offset = 0, vaddr = 0, filesz = 0;
    if (!r.U(ph, 4, &type)) return false;
    if (is64) {
      if (!r.U(ph + 8, 8, &offset) || !r.U(ph + 16, 8, &vaddr) || !r.U(ph + 32, 8, &filesz))
        return false;
    } else {
      if (!r.U(ph + 4, 4, &offset) || !r.U(ph + 8, 4, &vaddr) || !r.U(ph + 16, 4, &filesz))
        return false;
    }
    // Type 1 is a load segment, kept for mapping addresses to offsets. Type 2 is the dynamic
    // segment, and if there are several, the last one wins.
    if (type == 1) loads.push_back({vaddr, offset, filesz});
    if (type == 2) dyn_off = offset, dyn_size = filesz;
  }
  // A file with no dynamic segment needs no libraries. It succeeds with an empty list.
  if (dyn_size == 0) return true;  // static program
  if (dyn_size > kMaxDynamicBytes) return false;

  std::vector<uint64_t> name_offsets;
  uint64_t strtab = 0, strsz = 0;
  // Each dynamic entry is a tag-value pair of two words. The loop stops before an entry that would
  // run past the segment.
  for (uint64_t at = dyn_off; at + 2 * word <= dyn_off + dyn_size; at += 2 * word) {
    uint64_t tag = 0, val = 0;
    if (!r.U(at, word, &tag) || !r.U(at + word, word, &val)) return false;
    // Tag 0 ends the table. Tags 1, 5 and 10 are DT_NEEDED, DT_STRTAB and DT_STRSZ.
    if (tag == 0) break;
    if (tag == 1) name_offsets.push_back(val);
    if (tag == 5) strtab = val;
    if (tag == 10) strsz = val;
  }
  if (name_offsets.empty()) return true;
  uint64_t str_file = UINT64_MAX;
  for (const auto& l : loads)
    if (strtab >= l.vaddr && strtab < l.vaddr + l.filesz) str_file = strtab - l.vaddr + l.offset;
  if (str_file == UINT64_MAX || strsz == 0 || strsz > kMaxStrtabBytes) return false;
  std::string strings(strsz, '\0');
  if (!r.Read(str_file, strings.data(), strsz)) return false;
  for (uint64_t off : name_offsets) {
    // Each name offset must fall inside the table. The name is read up to the next NUL, or up to
    // the end of the copied table.
    if (off >= strsz) return false;
    needed->push_back(strings.c_str() + off);
  }
  return true;
}

TExeType GetExeTypeOf(const std::string& file_name) {
  std::ifstream in(file_name, std::ios::binary);
  if (!in) return etNone;
  char head[64] = {};
  in.read(head, sizeof(head));
  const std::string start(head, static_cast<size_t>(in.gcount()));
  if (start.size() >= 4 && start.compare(0, 4, "\x7f" "ELF") == 0) {
    std::vector<std::string> needed;
    // A failed read is not checked. Whatever names were gathered stand, and an empty list makes
    // the file a console program.
    ReadElfNeeded(file_name, &needed);
    return LinksToolkit(needed) ? etGui : etConsole;
  }
  // The checks run in order: ELF, script, MZ, then desktop entry. A file that matches none of them
  // is no program.
  if (start.size() >= 2 && start[0] == '#' && start[1] == '!') return etConsole;
  if (start.size() >= 2 && start[0] == 'M' && start[1] == 'Z') return PeType(in);
  if (IsDesktopEntry(file_name, start)) return etLink;
  return etNone;
}

}  // namespace sv
