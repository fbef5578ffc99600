#include "engine/staging_stream.h"

#include "engine/write_file_stream.h"
#include "platform/file_system.h"

namespace sv {

TStagingStream::~TStagingStream() { Release(); }

int TStagingStream::Create(bool in_file, const std::string& temp_dir, const std::string& name,
                           std::string& message) {
  Release();
  if (!in_file) {
    stream_ = std::make_unique<TMemoryStream>();
    return 0;
  }
  std::string path = temp_dir;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  // The fixed name may be left from an interrupted run; remove it and create
  // exclusively, so a link planted there is never written through.
  FileSystem::Current().RemoveFile(path);
  try {
    stream_ = std::make_unique<TWriteFileStream>(path, false);
  } catch (const std::exception& e) {
    message = e.what();
    return 0x101;
  }
  file_ = path;
  return 0;
}

void TStagingStream::Release() {
  try {
    stream_.reset();
  } catch (...) {
    // The close of a file about to be deleted has nothing left to report.
  }
  if (!file_.empty()) {
    FileSystem::Current().RemoveFile(file_);
    file_.clear();
  }
}

}  // namespace sv
