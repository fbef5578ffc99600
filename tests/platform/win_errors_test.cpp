/*
 * Checks ErrnoToWinError against a table of errno values and their Windows-style codes, that an
 * errno outside the table never maps to 0, and that SystemErrorText has text for known codes and
 * none for unknown ones.
 */
#include "platform/win_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace sv {
namespace {

TEST(WinErrors, MapsErrnoToTheCodesCallersTest) {
  // Several errno values share one code: EACCES and EPERM both give 5, and ENOSYS and EOPNOTSUPP
  // both give 50.
  const struct {
    int err;
    int code;
  } cases[] = {
      {0, 0},          {ENOENT, 2},      {ENOTDIR, 3},  {EMFILE, 4},    {EACCES, 5},
      {EPERM, 5},      {EBADF, 6},       {ENOMEM, 8},   {EXDEV, 17},    {EROFS, 19},
      {EBUSY, 32},     {ENOSPC, 112},    {EEXIST, 80},  {EINVAL, 87},   {EPIPE, 109},
      {ENAMETOOLONG, 206}, {ENOTEMPTY, 145}, {ENOSYS, 50}, {EOPNOTSUPP, 50}, {EIO, 1117},
      {ETIMEDOUT, 1460}, {ECONNREFUSED, 1225},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrnoToWinError(c.err), c.code) << "errno " << c.err;
}

TEST(WinErrors, UnknownErrnoNeverReadsAsSuccess) {
  // EDOM is outside the table, so this covers the fallback path.
  EXPECT_NE(ErrnoToWinError(EDOM), 0);
}

TEST(WinErrors, KnownCodesHaveTextUnknownHaveNone) {
  EXPECT_EQ(SystemErrorText(112), "There is not enough space on the disk.");
  EXPECT_EQ(SystemErrorText(5), "Access is denied.");
  EXPECT_TRUE(SystemErrorText(0x7FFF1234).empty());
}

}  // namespace
}  // namespace sv
