// What kind of program a file is, for deciding whether its output can be
// shown in a console window. The kinds keep the numbers callers test for.
#pragma once

#include <string>
#include <vector>

namespace sv {

enum TExeType : int {
  etNone = 0,      // not a program
  etLink = 1,      // a shortcut (a desktop entry)
  etMsDos = 2,     // "MZ" without a newer header
  etWin16 = 3,     // "NE"
  etGui = 4,       // a windowed program: PE for the GUI subsystem, or an ELF
                   // program that links a toolkit (Qt GUI, GTK, X11, Wayland, SDL)
  etConsole = 5,   // a console program: PE for the console subsystem, any
                   // other ELF program, or a script starting with "#!"
};

// The kind of `file_name` (links are followed). A missing or unreadable
// file is etNone.
TExeType GetExeTypeOf(const std::string& file_name);

// The DT_NEEDED library names of an ELF file (32 or 64 bit, either byte
// order); false when it is no ELF file or has no readable dynamic section
// (a static program: true with an empty list).
bool ReadElfNeeded(const std::string& file_name, std::vector<std::string>* needed);

}  // namespace sv
