#include "engine/zip_archive.h"

#include "engine/allocator_tuning.h"


#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <thread>

#include "engine/aes_encryption.h"
#include "engine/copy_result.h"
#include "engine/copy_stream_thread.h"
#include "engine/copy_thread.h"
#include "engine/salt_source.h"
#include "engine/zip_names.h"
#include "foundation/long_path.h"
#include "foundation/process_messages.h"
#include "foundation/win_api_services.h"

namespace sv {

namespace {

constexpr int kDefaultZipBuffer = 0x80000;
constexpr int kMissingPart = 36;

std::string UserTempDir() {
  std::string dir = GetTempDir();
  if (dir.empty()) dir = "/tmp/";
  if (dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

// The archive's runner thread: runs one job at a time. Its state is shared
// with the thread, so a runner given up after a time-out ends on its own.
struct TZipRunner {
  std::mutex mutex;
  std::condition_variable cv;
  std::function<void()> job;
  std::shared_ptr<void> keep;  // the worker of the job, alive while it runs
  uint64_t submitted = 0;
  uint64_t finished = 0;
  std::atomic<uint64_t> finished_seen{0};  // `finished`, readable without the lock
  bool stop = false;
  std::thread thread;

  static std::shared_ptr<TZipRunner> Start() {
    auto r = std::make_shared<TZipRunner>();
    // The thread holds the state until it ends; the owner joins it, or
    // moves it out and detaches it (Finish), so the state never outlives a
    // joinable thread member.
    r->thread = std::thread([r] { r->Loop(); });
    return r;
  }

  void Loop() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      cv.wait(lock, [this] { return stop || job; });
      if (!job) return;
      std::function<void()> body = std::move(job);
      job = nullptr;
      lock.unlock();
      body();
      body = nullptr;
      lock.lock();
      keep.reset();
      ++finished;
      finished_seen = finished;
      cv.notify_all();
      if (stop) return;
    }
  }
  uint64_t Submit(std::function<void()> body, std::shared_ptr<void> worker) {
    std::lock_guard<std::mutex> lock(mutex);
    job = std::move(body);
    keep = std::move(worker);
    ++submitted;
    cv.notify_all();
    return submitted;
  }
  bool WaitFor(uint64_t ticket, std::chrono::milliseconds ms) {
    if (finished_seen.load() >= ticket) return true;
    if (ms.count() == 0) return false;
    std::unique_lock<std::mutex> lock(mutex);
    return cv.wait_for(lock, ms, [&] { return finished >= ticket; });
  }
  // Ends the thread after its current job: joined when idle, else detached
  // with a strong reference to this state.
  static void Finish(std::shared_ptr<TZipRunner> r, bool wait) {
    {
      std::lock_guard<std::mutex> lock(r->mutex);
      r->stop = true;
      r->cv.notify_all();
    }
    if (!r->thread.joinable()) return;
    if (wait) {
      r->thread.join();
    } else {
      std::thread runner = std::move(r->thread);
      runner.detach();
    }
  }
};

void TProgressRelay::Report(TFileAction action, int64_t count, bool speed_limit) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (open_ && target_) target_(action, count, speed_limit);
}

void TProgressRelay::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  open_ = false;
}

TFileProgressEvent TProgressRelay::Handler(const std::shared_ptr<TProgressRelay>& relay) {
  return [relay](TFileAction action, int64_t count, bool speed_limit) {
    relay->Report(action, count, speed_limit);
  };
}

TZip::TZip(const std::string& ZipName, uint16_t Mode, int BufSize, int KeyMode,
           const std::string& Password)
    : FBufferSize(BufSize > 0 ? BufSize : kDefaultZipBuffer),
      fZipTmpDir(UserTempDir()),
      ZName(ZipName) {
  TuneAllocatorOnce();
  FStream = std::make_shared<TZipStream>(MakeXlPath(ZipName), Mode);
  InitEncryption(Password, KeyMode);
}

TZip::~TZip() {
  if (runner_) TZipRunner::Finish(std::move(runner_), true);
  FileList.clear();
  // A worker given up after a time-out may still hold the file: it is
  // closed when the last holder lets go (closing it under the worker could
  // hand its descriptor to another file). The writer closes and checks
  // explicitly where a failed close matters.
  if (FStream && FStream.use_count() == 1) FStream->Close();
  FStream.reset();
}

void TZip::InitEncryption(const std::string& Password, int KeyMode) {
  FEncryption.reset();
  FEncrypt = !Password.empty();
  if (FEncrypt) {
    FEncryption = std::make_shared<TEncryption>(Password, KeyMode, FBufferSize);
    PkExtraCrypt.Mode = static_cast<uint8_t>(FEncryption->KeyMode());
  }
}

void TZip::SetTempDir(const std::string& dir) {
  std::error_code ec;
  if (!dir.empty() && std::filesystem::is_directory(dir, ec)) {
    fZipTmpDir = dir.back() == '/' ? dir : dir + '/';
  } else {
    fZipTmpDir = UserTempDir();
  }
}

int64_t TZip::FilePosition() const { return FStream ? FStream->GetPosition() : 0; }

void TZip::SetFilePosition(int64_t pos) {
  if (FStream) FStream->Seek(pos, soBeginning);
}

bool TZip::EncryptName(const std::string& stored, std::vector<uint8_t>& blob) {
  blob.clear();
  if (!FEncryption || stored.empty() || stored.size() > 0xFFFF) return false;
  std::vector<uint8_t> plain;
  ZipPut16(plain, static_cast<uint16_t>(stored.size()));
  ZipPutBytes(plain, stored);
  if (stored.size() < 32) {
    // Name and padding fill 31 bytes; printable padding from the random
    // source (never the same for two names of one length).
    const size_t pad = 31 - stored.size();
    std::vector<uint8_t> random(pad);
    if (pad > 0 && !TSaltSource::Current().Fill(random.data(), pad)) return false;
    for (uint8_t r : random) plain.push_back(static_cast<uint8_t>(33 + r % 64));
  }
  TMemoryStream source(std::move(plain));
  TMemoryStream out;
  try {
    if (!FEncryption->EncryptStream(source, out, false)) return false;
  } catch (const std::exception&) {
    return false;
  }
  blob = out.Bytes();
  return true;
}

bool TZip::DecryptName(const uint8_t* blob, size_t length, std::string& stored) {
  if (!FEncryption || length == 0) return false;
  TMemoryStream source(std::vector<uint8_t>(blob, blob + length));
  TMemoryStream plain;
  try {
    if (!FEncryption->DecryptStream(source, &plain, static_cast<int64_t>(length), false))
      return false;
  } catch (const std::exception&) {
    return false;
  }
  const auto& bytes = plain.Bytes();
  if (bytes.size() < 2) return false;
  const size_t n = ZipGet16(bytes.data());
  if (bytes.size() < 2 + n) return false;
  stored.assign(reinterpret_cast<const char*>(bytes.data()) + 2, n);
  return true;
}

void TZip::DoProgress(TFileAction Action, bool SpeedLimit, int64_t Count) {
  if (FOnProgress) FOnProgress(Action, Count, SpeedLimit);
  ProcessMessages();
}

bool TZip::WaitForWorker(const std::function<bool(std::chrono::milliseconds)>& wait_for) {
  // The worker's end wakes the wait at once; the 10 ms turns are only for
  // the message pump and the time-out query.
  for (;;) {
    if (wait_for(std::chrono::milliseconds(10))) return true;
    ProcessMessages();
    if (FOnTimeout && FOnTimeout()) return wait_for(std::chrono::milliseconds(0));
  }
}

int TZip::RunWorker(const std::shared_ptr<TCopyThread>& worker,
                    const std::shared_ptr<TProgressRelay>& relay, bool& timed_out) {
  timed_out = false;
  {
    std::lock_guard<std::mutex> lock(worker_mutex_);
    running_ = worker;
  }
  worker->Start();
  const bool done =
      WaitForWorker([&](std::chrono::milliseconds ms) { return worker->WaitFor(ms); });
  {
    std::lock_guard<std::mutex> lock(worker_mutex_);
    running_.reset();
  }
  if (done) return worker->ErrorCode();
  // The worker still runs: it must not be counted as done, and nothing of
  // this archive may be touched by it through a handler from now on.
  timed_out = true;
  if (relay) relay->Close();
  return TCopyThread::Abandon(worker);
}

int TZip::RunOnRunner(const std::shared_ptr<TCopyThread>& worker, std::function<void()> body,
                      const std::shared_ptr<TProgressRelay>& relay, bool& timed_out) {
  timed_out = false;
  if (!runner_) runner_ = TZipRunner::Start();
  {
    std::lock_guard<std::mutex> lock(worker_mutex_);
    running_ = worker;
  }
  const uint64_t ticket = runner_->Submit(std::move(body), worker);
  const bool done = WaitForWorker(
      [&](std::chrono::milliseconds ms) { return runner_->WaitFor(ticket, ms); });
  {
    std::lock_guard<std::mutex> lock(worker_mutex_);
    running_.reset();
  }
  if (done) return worker->ErrorCode();
  timed_out = true;
  if (relay) relay->Close();
  worker->CancelThread();
  worker->SetPaused(false);
  TZipRunner::Finish(std::move(runner_), false);
  return crTimeout | worker->ErrorType();
}

int TZip::CopyStream(const std::shared_ptr<TStream>& Source, const std::shared_ptr<TStream>& Dest,
                     std::string& Msg, bool SpeedLimit, int64_t Count, bool& timed_out) {
  timed_out = false;
  auto relay = std::make_shared<TProgressRelay>(FOnProgress);
  // The worker and both streams live together until the worker has ended,
  // also when this wait gives up on it.
  struct Job {
    std::shared_ptr<TStream> source, dest;
    std::unique_ptr<TCopyStreamThread> thread;
  };
  auto job = std::make_shared<Job>();
  job->source = Source;
  job->dest = Dest;
  job->thread =
      std::make_unique<TCopyStreamThread>(*Source, *Dest, Count, SpeedLimit, FBufferSize);
  job->thread->SetOnProgress(TProgressRelay::Handler(relay));
  {
    std::lock_guard<std::mutex> lock(worker_mutex_);
    running_copy_ = job->thread.get();
  }
  job->thread->Start();
  const bool done =
      WaitForWorker([&](std::chrono::milliseconds ms) { return job->thread->WaitFor(ms); });
  {
    std::lock_guard<std::mutex> lock(worker_mutex_);
    running_copy_ = nullptr;
  }
  if (done) {
    Msg = job->thread->SysErrorMsg();
    return job->thread->ErrorCode() & 0xFF;
  }
  timed_out = true;
  relay->Close();
  job->thread->CancelThread();
  job->thread->SetPaused(false);
  std::thread([job] { job->thread->WaitFor(); }).detach();
  return crTimeout & 0xFF;
}

void TZip::CancelWorker() {
  std::lock_guard<std::mutex> lock(worker_mutex_);
  if (running_ && !running_->Done()) {
    running_->SetPaused(false);
    running_->CancelThread();
  }
  if (running_copy_ && !running_copy_->Done()) {
    running_copy_->SetPaused(false);
    running_copy_->CancelThread();
  }
}

void TZip::PauseWorker(bool pause) {
  std::lock_guard<std::mutex> lock(worker_mutex_);
  if (running_ && !running_->Done()) running_->SetPaused(pause);
  if (running_copy_ && !running_copy_->Done()) running_copy_->SetPaused(pause);
}

int TZip::OpenSegment(int Part, TZipPart& Stream) {
  if (Part == FCurSeg) {
    Stream.Stream = FStream;
    Stream.IsArchiveFile = true;
    return 0;
  }
  Stream.Stream.reset();
  Stream.IsArchiveFile = false;
  try {
    Stream.Stream = std::make_shared<TExtFileStream>(GetZipSegmentName(ZName, Part),
                                                     fmOpenRead | fmShareDenyWrite);
  } catch (const std::exception&) {
    return kMissingPart;
  }
  return 0;
}

int TZip::NextSegment(int& Part, TZipPart& Stream) {
  if (!Stream.IsArchiveFile) Stream.Stream.reset();
  ++Part;
  if (Part >= FCurSeg) {
    Stream.Stream = FStream;
    Stream.IsArchiveFile = true;
    try {
      FStream->Seek(0, soBeginning);
    } catch (const std::exception&) {
      return kMissingPart;
    }
    return 0;
  }
  return OpenSegment(Part, Stream);
}

}  // namespace sv
