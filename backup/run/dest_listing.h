// The names in one destination folder, read once when the run starts on the
// folder's files, so that a name the folder did not hold then needs no look
// of its own (a first backup asks for none of its copies' names, and none
// of the other forms of a copied file). A name may have appeared since; the
// run never writes over such a file blindly (the rename into place refuses
// a name that exists), so a miss here costs an error line, never data.
#pragma once

#include <set>
#include <string>

namespace sv {

class TDestListing {
 public:
  // Reads the names in `folder`; unknown (every name may be there) when it
  // cannot be read or when `folds_case` (names that differ only in case
  // stand for the same file there).
  void Load(const std::string& folder, bool folds_case);
  // Unknown again: every name may be there.
  void Clear();
  // False only when `path` lies in the listed folder and its name was not
  // there.
  bool MayExist(const std::string& path) const;
  // The run put a file under `path` or removed the one there.
  void Added(const std::string& path);
  void Removed(const std::string& path);

 private:
  // The name when path lies in the listed folder, else empty.
  std::string NameIn(const std::string& path) const;
  bool known_ = false;
  std::string folder_;  // with a trailing '/'
  std::set<std::string> names_;
};

}  // namespace sv
