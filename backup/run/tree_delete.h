// The logged file operations a backup run changes its destination with:
// deleting a tree file by file, renaming with retries, creating a folder
// with retries and setting attributes with retries. Each writes its own
// success and error lines to the run log; none raises.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/bu_consts.h"
#include "foundation/string_utils.h"

namespace sv {

class TRunLog;
class TRunInterface;

class TLoggedFileOps {
 public:
  // The log and the interface (for the stop flag and the status line) are
  // borrowed; `ui` may be null.
  TLoggedFileOps(TRunLog& log, TRunInterface* ui) : log_(log), ui_(ui) {}

  // Waits between retries: MaxWaitTime seconds / 5 (program setting).
  int RetryWaitMs = 400;
  TTextChange FnMode = tcNone;        // case rule of new folder names
  TFileSystem TargetType = fsNotAvail;

  // Deletes BaseDir + RelDir: sub-folders first, then files (only with
  // DeleteFiles), then the folder itself when DeleteBase or RelDir is not
  // empty. True when everything went. Stops when the run is stopped.
  bool DeleteDirTree(const std::string& BaseDir, const std::string& RelDir, int& Deleted,
                     bool LogLines, bool DeleteFiles, bool DeleteBase, const std::string& Letter);
  bool DeleteDirTreeLogged(const std::string& BaseDir, const std::string& RelDir, int& Deleted,
                           int& Errors, int Offset, int Total, bool LogLines, bool DeleteFiles,
                           bool DeleteBase, const std::string& Letter);
  // Moves OldName to NewName (up to 5 tries), then sets Attr (-1: none).
  // 0, the positive error of the move, or the negative error of setting the
  // attributes. ErrMsg is empty on success.
  int RenameFileLogged(const std::string& Dir, const std::string& OldName, int32_t Attr, int Level,
                       std::string& ErrMsg, const std::string& NewName);
  // Creates Dir with its parents (up to 6 tries); true when it exists.
  bool ForceDirLogged(const std::string& Dir, const std::string& Letter, bool IsSub);
  bool ForceDirLogged(const std::string& Dir) { return ForceDirLogged(Dir, "B", true); }
  // Sets the attributes (mask 0x31A7): 0 done or nothing to do, 2 missing,
  // else the Windows error (a warning line is written).
  // LogSuccess false writes no success line (failures are always logged).
  int SetAttributesLogged(const std::string& Path, uint32_t Attr, const std::string& Letter,
                          bool Quiet, bool LogSuccess = true);

 private:
  bool Stopped() const;
  void Wait() const;
  TRunLog& log_;
  TRunInterface* ui_;
};

}  // namespace sv
