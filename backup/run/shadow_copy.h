// Volume shadow copies. The run asks a provider for a snapshot of the drive
// of its first source folder and reads through the snapshot's device while
// it exists. Linux has no shadow-copy service: the provider of this
// platform reports that none is available, and the run reads the live
// files, as it does whenever a snapshot cannot be made.
#pragma once

#include <memory>
#include <string>

namespace sv {

class TShadowCopyProvider {
 public:
  virtual ~TShadowCopyProvider() = default;
  // The service exists on this system (the editor offers the option only then).
  virtual bool IsVssAvailable() const = 0;
  // Creates the snapshot of the drive whose root is `drive_root`. True with
  // the device path the drive is read through; false with `log_text` saying
  // why (written to the shadow-copy log).
  virtual bool CreateSnapshot(const std::string& drive_root, std::string& device,
                              std::string& log_text) = 0;
  // Saves the writer document of the snapshot; false when there is none.
  virtual bool SaveDocument(const std::string& file_name) = 0;
  // Releases the snapshot made last; nothing when there is none.
  virtual void DeleteSnapshot() = 0;
};

// The provider of this platform: never available.
class TNoShadowCopyProvider : public TShadowCopyProvider {
 public:
  bool IsVssAvailable() const override { return false; }
  bool CreateSnapshot(const std::string& drive_root, std::string& device,
                      std::string& log_text) override;
  bool SaveDocument(const std::string&) override { return false; }
  void DeleteSnapshot() override {}
};

// The message a provider without service gives (step 0 of the client).
inline constexpr const char* kVssNotAvailableText =
    "Volume Shadow Copy could not be initialized on this system!";

// The shadow-copy log "SvVss.log" in the log folder: appends `lines`
// (UTF-8, CR LF). Errors are ignored: the log is a diagnosis aid.
void AppendVssLog(const std::string& log_file, const std::string& lines);

}  // namespace sv
