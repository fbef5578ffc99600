// Log file names of tasks: a template from the task (key "LogName") with
// "%taskname%", date and time words and the destination words "%dest%",
// "%drive%", "%volume%", turned into a file name; relative names go into the
// log folder.
//
// The log folder, the default log name, user, computer, clock and volumes
// come from PlaceholderContext::Current() (foundation/placeholders.h).
//
// A name that begins with "%dest%" is only usable when the destination is
// known: for an empty destination, or a volume path whose medium is absent,
// these routines give the default log name instead of a half-expanded text
// (which would read as a relative path, or put the log into "/").
#pragma once

#include <string>
#include <string_view>

namespace sv {

// Replaces, in this order, "%date%" (yyyy-mm-dd), "%time%" (hhnnss),
// "%yaw%" (ISO week-numbering year and ISO week, "2025-01"), "%yam%"
// (year and month, "2024-07"), "%year%", "%username%", "%computername%",
// "%dest%" (Dest as given), "%drive%" (the drive of Dest: the mount point of
// a local path, "//srv/share" of a network path, "X:" of a drive-letter
// text), "%volume%" (the label of a volume path, or of the volume holding a
// local path; empty for network paths). Words are found ignoring case.
std::string ExpandLogPlaceholders(std::string_view Template, std::string_view Dest);

// The log file name of Template:
// 1. "" for an empty Template;
// 2. "%taskname%" becomes the task file's name without folder and
//    extension; without a TaskFile the result is "";
// 3. a name beginning with "%dest%" is expanded with Dest resolved (volume
//    path to its mount); an empty Dest or an absent volume gives the default
//    log name; any other name is expanded with Dest as given;
// 4. with InLogDir a relative result is put into the log folder.
std::string ExpandLogFileName(std::string_view Template, std::string_view TaskFile,
                              std::string_view Dest, bool InLogDir);
// Without destination, not in the log folder.
std::string ExpandLogName(std::string_view Template, std::string_view TaskFile);
// With a destination, not in the log folder.
std::string ExpandLogNameForDest(std::string_view Template, std::string_view TaskFile,
                                 std::string_view Dest);
// Without destination, optionally in the log folder.
std::string ExpandLogNameInDir(std::string_view Template, std::string_view TaskFile,
                               bool InLogDir);

// The log file of a backup task file: [Global] LogName with "%taskname%",
// the date words and the destination ([Global] Destination, resolved and
// expanded with [Dir000] Volume and [Global] BackupCount, default 1)
// replaced; relative names go into the log folder. The default log name
// when the file is missing, names no log, or names one below "%dest%" while
// the destination cannot be reached. Never returns a text that still begins
// with "%dest%". A task file that exists but cannot be read raises
// EInOutError.
std::string GetTaskLogName(std::string_view TaskFile);

// The log file of a verify, restore or clean-up task file: LogName of
// Section with the log words (no destination) and "%taskname%" replaced,
// relative names in the log folder; the default log name when the file is
// missing or names no log, or when the name begins with "%dest%". A file
// that exists but cannot be read raises EInOutError.
std::string GetSectionLogName(std::string_view Section, std::string_view JobFile);

}  // namespace sv
