// The pending copy of the backup run: what a worker was started with and
// what is needed to close it (rename into place, properties, counters).
#pragma once

#include <cstdint>
#include <string>

#include "engine/copy_dispatcher.h"
#include "foundation/file_search.h"
#include "foundation/file_times.h"

namespace sv {

// Results of FinishCopy besides a copy-engine code.
enum : int {
  fcCopied = 2,          // written and in place
  fcDestFull = 3,        // destination full
  fcTimeout = 0x111,     // worker gave up (273)
  fcNotRenamed = 0x123,  // temporary file not renamed (291)
  fcNotDeleted = 0x126,  // old version not removed (294)
  fcWarning = 0x200,     // warning without own text (512)
};

struct TCopyProps {
  std::string SName;   // source as found
  std::string RName;   // the path the worker reads (drive replacement applied)
  std::string DName;   // destination without the form's extension
  std::string EName;   // final destination name
  std::string TName;   // the name the worker writes
  std::string DDir;    // destination folder
  std::string RelName; // source path relative to the source root
  std::string ErrMsg;
  TFileInfo SInfo;
  TFileTimestamps Timestamps;
  bool DExist = false;
  FILETIME LwTime = 0;
  int CRatio = -1;
  bool Compressed = false;
};

}  // namespace sv
