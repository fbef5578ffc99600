// Allocator settings for workers that handle many small files.
#pragma once

namespace sv {

// Each file's worker allocates and frees a few hundred KiB (buffers, the
// deflate state, the cipher's work space). With glibc's default trim
// threshold every free hands that memory back to the kernel and the next
// file faults it in again, which on virtual machines costs more than
// compressing a small file. Keeping up to 32 MiB of freed memory per arena
// makes many small files as fast as the standard tools; it changes no
// behaviour but memory held by the process. Once per process.
void TuneAllocatorOnce();

}  // namespace sv
