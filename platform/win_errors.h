// Windows error codes as the rest of the suite tests for them, and the one
// place where POSIX errno values are mapped onto them.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

// The codes callers compare against. Routines of the file, system, network
// and process layers return 0 or one of these.
enum : int {
  ERROR_SUCCESS = 0,
  ERROR_INVALID_FUNCTION = 1,
  ERROR_FILE_NOT_FOUND = 2,
  ERROR_PATH_NOT_FOUND = 3,
  ERROR_TOO_MANY_OPEN_FILES = 4,
  ERROR_ACCESS_DENIED = 5,
  ERROR_INVALID_HANDLE = 6,
  ERROR_NOT_ENOUGH_MEMORY = 8,
  ERROR_INVALID_DRIVE = 15,
  ERROR_NOT_SAME_DEVICE = 17,
  ERROR_NO_MORE_FILES = 18,
  ERROR_WRITE_PROTECT = 19,
  ERROR_NOT_READY = 21,
  ERROR_CRC = 23,
  ERROR_WRITE_FAULT = 29,
  ERROR_READ_FAULT = 30,
  ERROR_SHARING_VIOLATION = 32,
  ERROR_LOCK_VIOLATION = 33,
  ERROR_HANDLE_EOF = 38,
  ERROR_HANDLE_DISK_FULL = 39,
  ERROR_NOT_SUPPORTED = 50,
  ERROR_BAD_NETPATH = 53,
  ERROR_NETNAME_DELETED = 64,
  ERROR_BAD_NET_NAME = 67,
  ERROR_FILE_EXISTS = 80,
  ERROR_INVALID_PARAMETER = 87,
  ERROR_BROKEN_PIPE = 109,
  ERROR_DISK_FULL = 112,
  ERROR_CALL_NOT_IMPLEMENTED = 120,
  ERROR_INSUFFICIENT_BUFFER = 122,
  ERROR_INVALID_NAME = 123,
  ERROR_DIR_NOT_EMPTY = 145,
  ERROR_BUSY = 170,
  ERROR_ALREADY_EXISTS = 183,
  ERROR_FILENAME_EXCED_RANGE = 206,
  ERROR_DIRECTORY = 267,
  ERROR_OPERATION_ABORTED = 995,
  ERROR_IO_DEVICE = 1117,
  ERROR_CANCELLED = 1223,
  ERROR_CONNECTION_REFUSED = 1225,
  ERROR_LOGON_FAILURE = 1326,
  ERROR_TIMEOUT = 1460,
  ERROR_NOT_CONNECTED = 2250,
};

// Maps a POSIX errno value to the Windows code the suite tests for.
// Unknown values map to ERROR_INVALID_FUNCTION so that no failure reads as 0.
int ErrnoToWinError(int err);

// The Windows code for the calling thread's current errno.
int LastOsError();

// The system's English text for a Windows code, as FormatMessage would give
// it, or an empty string for a code the table does not know.
std::string SystemErrorText(int code);

}  // namespace sv
