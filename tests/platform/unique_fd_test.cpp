/*
 * Checks that UniqueFd closes its descriptor at scope end, that a move leaves the source at -1,
 * and that release() gives up ownership so the descriptor stays open.
 */
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

namespace sv {
namespace {

// F_GETFD fails with EBADF only for a descriptor that is not open. Any other outcome counts as
// open.
bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

TEST(UniqueFd, ClosesAtScopeEndUnlessReleased) {
  int pipe_fds[2];
  ASSERT_EQ(0, ::pipe(pipe_fds));
  int kept = -1;
  {
    UniqueFd read_end(pipe_fds[0]);
    UniqueFd write_end(pipe_fds[1]);
    UniqueFd moved(std::move(read_end));
    EXPECT_EQ(read_end.get(), -1);
    EXPECT_EQ(moved.get(), pipe_fds[0]);
    kept = write_end.release();
    EXPECT_EQ(write_end.get(), -1);
  }
  EXPECT_FALSE(IsOpen(pipe_fds[0]));
  ASSERT_EQ(kept, pipe_fds[1]);
  EXPECT_TRUE(IsOpen(kept));
  ::close(kept);
}

}  // namespace
}  // namespace sv
