/*
 * Maps named streams onto "user." extended attributes and copies a file's access rights: its
 * owner, its permission bits and its two POSIX ACL attributes. ListAltStreams filters the
 * attribute list down to stream names, and ReadAltStream and WriteAltStream add the prefix back.
 * CopyAltStreams chains those three. CopyFileAcl stats both files first, then sets the owner, the
 * mode and the ACLs in that order, and returns the first nonzero Windows code.
 */
#include "foundation/file_security.h"

#include <unistd.h>

#include "foundation/file_attributes.h"
#include "platform/file_system.h"
#include "platform/win_errors.h"

namespace sv {
namespace {

const std::string kUserPrefix = "user.";
const char* const kAclNames[] = {"system.posix_acl_access", "system.posix_acl_default"};

bool IsStreamXattr(const std::string& name) {
  // A name is a stream only when it starts with "user.", has at least one character after the
  // prefix and is not kAttribXattr. A bare "user." therefore never yields an empty stream name.
  return name.rfind(kUserPrefix, 0) == 0 && name.size() > kUserPrefix.size() && name != kAttribXattr;
}

}  // namespace

int ListAltStreams(const std::string& Path, std::vector<std::string>& Names) {
  Names.clear();
  std::vector<std::string> xattrs;
  const int r = FileSystem::Current().ListXattrs(Path, true, &xattrs);
  // A file system without xattr support has no streams, so an empty list is a success here rather
  // than an error.
  if (r == ERROR_NOT_SUPPORTED) return 0;
  if (r != 0) return r;
  for (const std::string& x : xattrs)
    if (IsStreamXattr(x)) Names.push_back(x.substr(kUserPrefix.size()));
  return 0;
}

int ReadAltStream(const std::string& Path, const std::string& Name, std::string& Data) {
  return FileSystem::Current().GetXattr(Path, kUserPrefix + Name, true, &Data);
}

int WriteAltStream(const std::string& Path, const std::string& Name, const std::string& Data) {
  // An empty name would address the bare "user." attribute, and kAttribXattr holds the attribute
  // word. So neither one may be written as a stream.
  if (Name.empty() || kUserPrefix + Name == kAttribXattr) return ERROR_INVALID_NAME;
  return FileSystem::Current().SetXattr(Path, kUserPrefix + Name, Data, true);
}

int CopyAltStreams(const std::string& Source, const std::string& Dest) {
  std::vector<std::string> names;
  if (const int r = ListAltStreams(Source, names)) return r;
  for (const std::string& name : names) {
    std::string data;
    int r = ReadAltStream(Source, name, data);
    if (r == ERROR_FILE_NOT_FOUND) continue;  // removed since the listing
    // Any read failure other than a vanished stream, and any write failure, ends the copy. Streams
    // already written stay on Dest.
    if (r == 0) r = WriteAltStream(Dest, name, data);
    if (r != 0) return r;
  }
  return 0;
}

int CopyFileAcl(const std::string& Source, const std::string& Dest) {
  FileSystem& fs = FileSystem::Current();
  FileStat src, dst;
  if (const int r = fs.Stat(Source, true, &src)) return r;
  // Dest is stat'ed as well, so that the owner change can be skipped when the owner already
  // matches, and so that the default ACL rule below knows whether Dest is a folder.
  if (const int r = fs.Stat(Dest, true, &dst)) return r;
  // Owner first: chown clears set-id bits, which the mode then restores.
  if (::geteuid() == 0 && (src.uid != dst.uid || src.gid != dst.gid))
    if (const int r = fs.Chown(Dest, true, src.uid, src.gid)) return r;
  // Only the low twelve bits (set-id, sticky and rwx) are passed on; the file-type bits of
  // src.mode are masked off.
  if (const int r = fs.Chmod(Dest, src.mode & 07777)) return r;
  for (const char* name : kAclNames) {
    std::string acl;
    int r = fs.GetXattr(Source, name, true, &acl);
    if (r == 0) {
      r = fs.SetXattr(Dest, name, acl, true);
    } else if (r == ERROR_FILE_NOT_FOUND || r == ERROR_NOT_SUPPORTED) {
      // An ACL that Source lacks, or that its file system cannot keep, is removed from Dest so
      // that Dest keeps no entries of its own. If Dest has no such ACL either, the step counts as
      // done.
      r = fs.RemoveXattr(Dest, name, true);
      if (r == ERROR_FILE_NOT_FOUND || r == ERROR_NOT_SUPPORTED) r = 0;
    }
    // A default ACL exists only on folders; a file refuses one it never had.
    if (r == ERROR_ACCESS_DENIED && name == kAclNames[1] && !dst.IsDirectory()) r = 0;
    if (r != 0) return r;
  }
  return 0;
}

}  // namespace sv
