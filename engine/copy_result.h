// The transfer result word of the engine's workers: reason in bits 0-7,
// severity in bits 8-11 (1 error, 2 warning, 3 error of the second file of a
// comparison, 0 for a user break and a few bare codes), operation in bits
// 12-15. A routine returns reason and severity; the worker ORs in its
// operation, and only into a non-zero value, so success is always 0.
// GetCopyErrorText (foundation/error_texts.h) turns a word into its text.
#pragma once

namespace sv {

// Reason with severity, as the routines return them.
enum : int {
  crOk = 0,
  crHeaderRead = 0x004,     // header unreadable; read error of the stream copy
  crZipWrite = 0x005,       // write error of a one-entry zip; stream copy write exception
  crShortWrite = 0x007,     // short write of the stream copy
  crBadHeader = 0x008,      // header not recognised
  crUserBreak = 0x080,      // cancelled ("Terminated by user")
  crCreate = 0x101,         // destination or staging file not created
  crOpen = 0x102,           // source not opened
  crRead = 0x104,           // read error, size changed, extracted CRC wrong
  crWrite = 0x105,          // write error other than a full disk; flush failed
  crClearAttr = 0x106,      // attributes of an existing destination not cleared
  crDiskFull = 0x107,       // short write, error 112, or nothing written
  crGzTrailer = 0x109,      // gzip trailer does not match
  crEncrypt = 0x10A,        // encryption failed
  crDecrypt = 0x10B,        // wrong password, wrong code, no encryption object
  crVerify = 0x10C,         // verification failed
  crNotFound = 0x10E,       // source not found
  crTimeout = 0x111,        // worker given up after a time-out
  crSizeDiffers = 0x115,    // sizes differ
  crVerifyOpen = 0x116,     // destination not opened for verification in time
  crDiffers = 0x11E,        // contents differ
  cwAttributes = 0x206,     // warning: attributes not set
  cwTimeStamp = 0x20F,      // warning: time stamps not set
  cwSummary = 0x210,        // warning: document summary not copied
  cwPermissions = 0x213,    // warning: permissions not copied
  cwAltStreams = 0x225,     // warning: alternate data streams not copied
  crSecondOpen = 0x302,     // file being verified not opened
  crSecondRead = 0x304,     // read error of the file being verified
  crSecondNotFound = 0x30E, // file being verified not found
};

// Operation bits (ErrorType).
enum : int {
  etNone = 0,
  etCopy = 0x1000,
  etGzip = 0x2000,
  etGunzip = 0x3000,
  etZip = 0x4000,
  etEncrypt = 0x5000,
  etDecrypt = 0x6000,
  etUnzip = 0x7000,
};

inline int CopyReason(int word) { return word & 0xFF; }
inline int CopySeverity(int word) { return (word >> 8) & 0xF; }
inline int CopyOperation(int word) { return word & 0xF000; }
// A warning (severity 2): the data arrived, a property did not.
inline bool IsCopyWarning(int word) { return CopySeverity(word) == 2; }

}  // namespace sv
