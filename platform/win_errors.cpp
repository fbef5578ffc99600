/*
 * Translates POSIX errno values into the Windows error codes the suite compares against, and gives
 * each known Windows code its English message text. ErrnoToWinError is a plain switch in which
 * several errno values share one code. LastOsError applies it to the thread's current errno, so it
 * has to run before anything else can overwrite errno. SystemErrorText knows more codes than the
 * mapping ever produces and returns an empty string for the rest.
 */
#include "platform/win_errors.h"

#include <cerrno>

namespace sv {

// Several errno values collapse onto one code: ENOSPC, EDQUOT and EFBIG all come back as
// ERROR_DISK_FULL (112), so a caller cannot tell a quota from a full disk. A value not listed,
// such as EAGAIN, becomes ERROR_INVALID_FUNCTION (1).
int ErrnoToWinError(int err) {
  switch (err) {
    // Zero stays zero, so a call that left errno clear reports success.
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    // Both the per-process and the system-wide descriptor limits read as too many open files.
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EROFS: return ERROR_WRITE_PROTECT;
    // A busy device and a running executable opened for writing both count as a sharing violation.
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    // Treating a folder as a file reads as access denied, the same code that EACCES and EPERM
    // give.
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOSYS:
    case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
    case EIO: return ERROR_IO_DEVICE;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case ECONNREFUSED: return ERROR_CONNECTION_REFUSED;
    case EHOSTUNREACH:
    case ENETUNREACH: return ERROR_BAD_NETPATH;
    case ECONNRESET:
    case ENOTCONN: return ERROR_NETNAME_DELETED;
    case ECANCELED: return ERROR_CANCELLED;
    case ELOOP: return ERROR_INVALID_NAME;
    default: return ERROR_INVALID_FUNCTION;
  }
}

// errno is read at the moment of this call, so any library call made between the failing call and
// this one can change the result.
int LastOsError() { return ErrnoToWinError(errno); }

// Every message ends with a period and carries no trailing line break, so callers can append text
// or a newline themselves.
std::string SystemErrorText(int code) {
  switch (code) {
    case ERROR_SUCCESS: return "The operation completed successfully.";
    case ERROR_INVALID_FUNCTION: return "Incorrect function.";
    case ERROR_FILE_NOT_FOUND: return "The system cannot find the file specified.";
    case ERROR_PATH_NOT_FOUND: return "The system cannot find the path specified.";
    case ERROR_TOO_MANY_OPEN_FILES: return "The system cannot open the file.";
    case ERROR_ACCESS_DENIED: return "Access is denied.";
    case ERROR_INVALID_HANDLE: return "The handle is invalid.";
    case ERROR_NOT_ENOUGH_MEMORY: return "Not enough memory resources are available to process this command.";
    case ERROR_INVALID_DRIVE: return "The system cannot find the drive specified.";
    case ERROR_NOT_SAME_DEVICE: return "The system cannot move the file to a different disk drive.";
    case ERROR_NO_MORE_FILES: return "There are no more files.";
    case ERROR_WRITE_PROTECT: return "The media is write protected.";
    case ERROR_NOT_READY: return "The device is not ready.";
    case ERROR_CRC: return "Data error (cyclic redundancy check).";
    case ERROR_WRITE_FAULT: return "The system cannot write to the specified device.";
    case ERROR_READ_FAULT: return "The system cannot read from the specified device.";
    case ERROR_SHARING_VIOLATION: return "The process cannot access the file because it is being used by another process.";
    case ERROR_LOCK_VIOLATION: return "The process cannot access the file because another process has locked a portion of the file.";
    case ERROR_HANDLE_EOF: return "Reached the end of the file.";
    case ERROR_HANDLE_DISK_FULL: return "The disk is full.";
    case ERROR_NOT_SUPPORTED: return "The request is not supported.";
    case ERROR_BAD_NETPATH: return "The network path was not found.";
    case ERROR_NETNAME_DELETED: return "The specified network name is no longer available.";
    case ERROR_BAD_NET_NAME: return "The network name cannot be found.";
    case ERROR_FILE_EXISTS: return "The file exists.";
    case ERROR_INVALID_PARAMETER: return "The parameter is incorrect.";
    case ERROR_BROKEN_PIPE: return "The pipe has been ended.";
    case ERROR_DISK_FULL: return "There is not enough space on the disk.";
    case ERROR_CALL_NOT_IMPLEMENTED: return "This function is not supported on this system.";
    case ERROR_INSUFFICIENT_BUFFER: return "The data area passed to a system call is too small.";
    case ERROR_INVALID_NAME: return "The filename, directory name, or volume label syntax is incorrect.";
    case ERROR_DIR_NOT_EMPTY: return "The directory is not empty.";
    case ERROR_BUSY: return "The requested resource is in use.";
    case ERROR_ALREADY_EXISTS: return "Cannot create a file when that file already exists.";
    case ERROR_FILENAME_EXCED_RANGE: return "The filename or extension is too long.";
    case ERROR_DIRECTORY: return "The directory name is invalid.";
    case ERROR_OPERATION_ABORTED: return "The I/O operation has been aborted because of either a thread exit or an application request.";
    case ERROR_IO_DEVICE: return "The request could not be performed because of an I/O device error.";
    case ERROR_CANCELLED: return "The operation was canceled by the user.";
    case ERROR_CONNECTION_REFUSED: return "The remote computer refused the network connection.";
    case ERROR_LOGON_FAILURE: return "The user name or password is incorrect.";
    case ERROR_TIMEOUT: return "This operation returned because the timeout period expired.";
    case ERROR_NOT_CONNECTED: return "The network connection does not exist.";
    // Unknown codes, including any value outside the enum, give an empty string rather than a
    // generic message; callers must supply their own text then.
    default: return {};
  }
}

}  // namespace sv
