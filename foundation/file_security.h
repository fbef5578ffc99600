// Alternate data streams and security descriptors as Linux keeps them.
// A named stream "name" of a file is the user xattr "user.name" (the
// suite's own "user.savrin.attrib" is an attribute word, not a stream). The
// security of a file is its owner, group, permission bits and the POSIX ACL
// xattrs "system.posix_acl_access" and "system.posix_acl_default".
// Routines return 0 or a Windows error code and never raise.
#pragma once

#include <string>
#include <vector>

namespace sv {

// The names of the named streams of Path (without "user."); 0 or the code.
// A file system without xattrs has no streams: 0 and an empty list.
int ListAltStreams(const std::string& Path, std::vector<std::string>& Names);
// Reads or writes one named stream; 2 when a stream is missing, 50 when the
// file system keeps no streams.
int ReadAltStream(const std::string& Path, const std::string& Name, std::string& Data);
int WriteAltStream(const std::string& Path, const std::string& Name, const std::string& Data);

// Copies every named stream of Source to Dest under the same name; stops at
// the first failure (streams copied before it stay). A file without streams
// gives 0 and writes nothing.
int CopyAltStreams(const std::string& Source, const std::string& Dest);

// Copies the access rights of Source to Dest: the permission bits and the
// POSIX ACLs (an ACL Source lacks is removed from Dest), and, when running
// as root, owner and group. 50 when Source has an ACL that Dest's file
// system cannot keep.
int CopyFileAcl(const std::string& Source, const std::string& Dest);

}  // namespace sv
