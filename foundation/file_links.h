// Symbolic links, which stand in for both kinds of Windows links: a link
// holding an absolute path to a folder counts as a junction, every other
// link as a symbolic link. Routines return a Boolean or 0 / a Windows error
// code and never raise.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

enum TReparseType { rtNone, rtJunction, rtSymbolic, rtCloud, rtOther };

// Where the link at Path finally points (all links resolved, absolute).
// False when Path is no link or the target is missing (a broken link).
bool GetLinkTarget(const std::string& Path, std::string& Target);
// The same, Target emptied on failure.
bool GetLinkTargetOrEmpty(const std::string& Path, std::string& Target);
// The kind of link at Path (rtNone when it is no link or missing).
TReparseType GetReparseType(const std::string& Path);
// Target empty and Kind rtNone first; false when Attr is -1 or lacks $400.
// Otherwise Kind and Target of the path without trailing '/'; true for a
// junction or symbolic link.
bool GetReparseInfo(const std::string& Path, int32_t Attr, std::string& Target, TReparseType& Kind);
// GetReparseInfo without the kind.
bool IsDirLink(const std::string& Path, int32_t Attr, std::string& Target);
// Attr is not -1 and has $400.
bool IsAttrReparsePoint(int32_t Attr);
// The entry itself (not followed) is a link.
bool IsReparsePoint(const std::string& Path);

// Makes Folder a link to the folder Target. Folder must be missing (its
// parents are created) or an empty folder (else 145). Target is made
// absolute and must be an existing folder (else 3, and nothing changes); a
// target beginning with "\??\" is taken as it stands, without that check.
int CreateJunction(const std::string& Folder, const std::string& Target);

}  // namespace sv
