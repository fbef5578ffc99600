// Plain file and folder routines of the suite: create, erase and count files,
// test and delete folders. They return 0 / a Windows error code, a count or a
// Boolean as each says, and never raise. The copies are in
// foundation/file_copy.h, times in file_times.h, attributes in
// file_attributes.h, searches in file_search.h.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/file_times.h"

namespace sv {

// Creates the folder and all missing parents; true when it exists afterwards.
bool ForceDirectories(const std::string& Path);

// Creates or empties the file and writes the UTF-8 byte-order mark.
int CreateUtf8File(const std::string& Path);
// True when the file does not exist; else deletes it, read-only or not (a
// link is deleted, never its target).
bool EraseFile(const std::string& Path);
// Deletes the file when present; true when it is gone.
bool DeleteExistingFile(const std::string& Path);
// EraseFile for each file of Folder matching Mask (no folders); the number
// deleted.
int32_t DeleteMatchingFiles(const std::string& Folder, const std::string& Mask);
// The same, for files whose local last-write time is earlier than Limit.
int32_t DeleteOlderFiles(const std::string& Folder, const std::string& Mask, TDateTime Limit);

// The path names a regular file. Links are followed: a link to a regular
// file counts, a dangling link does not; a folder, socket, pipe or device
// does not count, nor does "". Goes through FileSystem::Current().
bool IsRegularFile(const std::string& Path);

// The process's working folder, without a trailing '/'; "" when it cannot
// be read (it was removed, or is out of reach).
std::string CurrentDir();

// No entry in the folder; a missing folder counts as empty.
bool IsDirEmpty(const std::string& Path);
// No sub-folder; a missing folder yields true.
bool HasNoSubDirs(const std::string& Path);
// The entry itself (links not followed) exists and is a folder.
bool IsDirectoryEntry(const std::string& Path);
// The folder exists (following links) and can be listed; Result is the
// search's code, 3 when the folder does not exist.
bool CanListDirectory(const std::string& Path, int& Result);
bool IsDirReadable(const std::string& Path);
// The entry is missing: 2, 3 or 123 from the query; other failures false.
bool PathNotFound(const std::string& Path);

// Files matching "*." + Ext ("*" for an empty Ext) in the folder and, when
// Recursive, its sub-folders (links to folders are not entered).
int32_t CountDirFiles(const std::string& Path, bool Recursive, const std::string& Ext = "");
// The same, also summing the sizes.
void ScanDirFiles(const std::string& Path, bool Recursive, const std::string& Ext, int32_t& Count,
                  int64_t& Size);

// Deletes the tree below Path and, with DeleteTop, Path itself. Goes on past
// failures; true when nothing failed. Read-only files and folders go too; a
// kept top folder keeps its mode. A symbolic link inside the tree is
// removed as a link: nothing outside the tree is ever touched through it. A
// Path that is itself a link is removed (DeleteTop) or left alone.
bool DeleteDirectory(const std::string& Path, bool DeleteTop);
// DeleteDirectory that also counts the folders and files it removed; the
// number of entries that could not be removed.
int DeleteDirectoryCounted(const std::string& Path, bool DeleteTop, int& Folders, int& Files);

// Write-through before a verify: flushes the file's data to the disk and
// drops it from the cache, so that reading it back reads the medium.
int FlushFileToDisk(const std::string& Path);

}  // namespace sv
