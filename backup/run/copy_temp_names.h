// The names under which the backup run writes a copy before it is complete.
// A copy is written as ".<name>.svtmp-<8 random letters or digits>" in the
// folder of its final name and renamed into place only when it is whole, so
// a name in the destination never stands for a partial file. The pattern is
// reserved: leftovers of a run that was killed are removed by the next run,
// unless the source itself holds a file of that very name. Names such as
// "report.doc.tmp" or "x.~tmp" are never taken or removed. The probe files
// that find out what the destination's file system does use the same
// pattern (ProbeFileName), so a probe a kill left behind goes the same way.
#pragma once

#include <set>
#include <string>

namespace sv {

// A fresh reserved name beside `final_name` (a full path). Long names are
// cut so that the result stays within 255 bytes.
std::string ReservedTempName(const std::string& final_name);
// True for a name (without folder) of the reserved pattern.
bool IsReservedTempName(const std::string& name);
// Deletes the reserved-pattern files of `folder` whose names are not in
// `keep` (the source's own names). Returns the number removed.
int RemoveTempLeftovers(const std::string& folder, const std::set<std::string>& keep);

}  // namespace sv
