// How security copies of replaced files are named: suffix masks with the
// placeholders "%fdate%" (the file's own time stamp), "%bdate%" and
// "%btime%" (date and time of the backup), the history counter "#", and the
// stored form of the task key BakSuffix: the suffix, then the history count
// when there are 2 or more copies, then "/" age in weeks "/" minimum count
// when there is an age limit ("bak", "bak-#5", "bak-#5/4/2", "%bdate%/8/1").
//
// A security copy of "report.txt" with the expanded suffix S is named
// "report.S.txt" (BakCopyName). The routines that build names and those that
// recognise them (HasBakSuffix, RemoveBakSuffix, BakSuffixToMask) work from
// the same mask, so a name built by one is found by the others.
//
// Placeholders are found without regard to case. The program-wide values
// (BakPrefix, BakSuffix, SyncPrefix, SyncSuffix, the date format of
// "%fdate%") come from TSuiteGlobals::Current(); the backup's date and time
// from the suite's clock (TimeSource).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/bu_consts.h"
#include "foundation/date_time.h"

namespace sv {

inline constexpr std::string_view FDatePlaceholder = "%fdate%";
inline constexpr std::string_view BDatePlaceholder = "%bdate%";
inline constexpr std::string_view BTimePlaceholder = "%btime%";
// Wildcard forms of "%bdate%" and "%btime%" ("%fdate%" takes the mask of the
// configured date format, SecCopyDateMask).
inline constexpr std::string_view BDateMask = "????" "-" "??" "-" "??";  // split: no trigraphs
inline constexpr std::string_view BTimeMask = "??" "-" "??" "-" "??";

// The part of a mask that every name made from it carries literally: the
// text before the first '%', or, without one, before the first '#', or else
// the whole mask.
std::string GetSuffixFixedPart(std::string_view Mask);

// The mask with each placeholder replaced by its wildcard form; '#' stays.
// An empty mask stays empty.
std::string BakSuffixToMask(std::string_view Mask);

// False when the fixed part of Mask is empty; otherwise whether the name
// part of FileName (without its extension when WithoutExt) contains "." +
// the fixed part, without regard to case.
bool HasBakSuffix(std::string_view FileName, std::string_view Mask, bool WithoutExt);

// FileName without the first "." + fixed part of Mask (without regard to
// case) and what follows it up to the next "." or the end of the name:
// ("report.bak-2.docx", "bak-#") -> "report.docx". Dots that the mask
// writes after its fixed part belong to the suffix ("v%btime%.#" removes
// ".v12-00-00.3"). Only the name part after the last '/' is searched.
// Unchanged when the fixed part is empty or not found.
std::string RemoveBakSuffix(std::string_view FileName, std::string_view Mask);

// Settings of backup copies: left in place, the program's BakPrefix, its
// BakSuffix as folder and file suffix, one copy, no age limit.
void InitBakSecSettings(TSecSettings& Settings);
// Settings of synchronisation copies: left in place, the program's
// SyncPrefix, no folder suffix, its SyncSuffix as file suffix, one copy, no
// age limit.
void InitSyncSecSettings(TSecSettings& Settings);

// The stored form: FileSuffix, MaxHist when 2 or more, then "/" AgeInWeeks
// "/" MinHist when AgeInWeeks is above 0. FileSuffix should end in '#' when
// MaxHist is 2 or more (the settings dialog makes sure of that); the count
// is written right after it.
std::string MakeBakSuffix(std::string_view FileSuffix, int32_t MaxHist, int32_t MinHist,
                          int32_t AgeInWeeks);

// Splits the stored form back: Suffix keeps the mask (up to and including
// its first '#'), MaxHist the one- or two-digit count after '#' (1 when
// there is none or it starts with 0), AgeInWeeks and MinHist the "/age/min"
// part (0 and 1 when absent or not numbers). Without '#' only "/age/" is
// read and MinHist stays 1.
void ParseBakSuffix(std::string& Suffix, int32_t& MaxHist, int32_t& MinHist,
                    int32_t& AgeInWeeks);

// The suffix of a copy folder: an empty mask gives the program's BakSuffix,
// otherwise "%bdate%" and "%btime%" are filled with the current date and
// time.
std::string ExpandBakDirSuffix(std::string_view Mask);
// The suffix of a copy's file name: an empty mask gives the program's
// BakSuffix, otherwise "%fdate%" is filled from FileTime (the file's
// last-write time as stored, without zone conversion, in SecCopyDateFormat)
// and "%bdate%" and "%btime%" from the current date and time. '#' stays.
std::string ExpandBakFileSuffix(std::string_view Mask, FILETIME FileTime);

// The digits a history number is written with: 1 below 10 copies, else 2.
int HistoryDigits(int32_t MaxHist);
// The suffix with its first '#' replaced by Number written with at least
// Digits digits ("bak-#", 3, 2 -> "bak-03"); unchanged without '#'.
std::string SetHistoryNumber(std::string_view Suffix, int Number, int Digits);
// "report.txt" with the expanded suffix "bak-1" -> "report.bak-1.txt"; a
// name without extension gets "." + suffix appended. An empty suffix leaves
// the name as it is (the copy keeps its name in another folder).
std::string BakCopyName(std::string_view FileName, std::string_view Suffix);

// Reads "yyyy?mm?dd" at byte position From (1-based) of Text: four digits,
// one character of any kind, two digits, one character, two digits, forming
// a valid date. Date := 0 first; true and the date when valid.
bool ExtractDateFromName(std::string_view Text, size_t From, TDateTime& Date);
// The same date as whole seconds since 1970-01-01 00:00; 0 and false when
// there is no valid date.
bool ExtractUnixDateFromName(std::string_view Text, size_t From, int64_t& Seconds);

}  // namespace sv
