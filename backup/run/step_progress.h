// The byte count of one transfer while it runs: its worker's progress
// handler writes it (in the worker's thread), the run reads it on its own
// thread and tells the progress window how far the current file is.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/file_progress.h"

namespace sv {

struct TStepBytes {
  // Size of the current phase (-1 unknown) and the bytes done in it.
  std::atomic<int64_t> Size{-1};
  std::atomic<int64_t> Done{0};

  // A report of the engine (engine/file_progress.h): a negative count opens
  // a phase of that many bytes (-1: unknown size), a positive one is the
  // bytes done so far in the phase.
  void Report(int64_t count);
  // Percent of the phase done (0-100), or -1 while its size is unknown.
  int Percent() const;
  void Clear();
};

// A progress handler that counts into `bytes` and then hands the report on
// to `next` (may be empty).
TFileProgressEvent CountingProgress(std::shared_ptr<TStepBytes> bytes, TFileProgressEvent next);

}  // namespace sv
