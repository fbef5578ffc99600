// The transfer result word of the engine's workers: reason in bits 0-7,
// severity in bits 8-11 (1 error, 2 warning, 3 error of the second file of a
// comparison, 0 for a user break and a few bare codes), operation in bits
// 12-15. A routine returns reason and severity; the worker ORs in its
// operation, and only into a non-zero value, so success is always 0.
// GetCopyErrorText (foundation/error_texts.h) turns a word into its text.
#pragma once

namespace sv {

// Reason with severity, as the routines return them.
inline constexpr int crOk = 0;
inline constexpr int crHeaderRead = 0x004;     // header unreadable; read error of the stream copy
inline constexpr int crZipWrite = 0x005;       // write error of a one-entry zip; stream copy write exception
inline constexpr int crShortWrite = 0x007;     // short write of the stream copy
inline constexpr int crBadHeader = 0x008;      // header not recognised
inline constexpr int crUserBreak = 0x080;      // cancelled ("Terminated by user")
inline constexpr int crCreate = 0x101;         // destination or staging file not created
inline constexpr int crOpen = 0x102;           // source not opened
inline constexpr int crRead = 0x104;           // read error, size changed, extracted CRC wrong
inline constexpr int crWrite = 0x105;          // write error other than a full disk; flush failed
inline constexpr int crClearAttr = 0x106;      // attributes of an existing destination not cleared
inline constexpr int crDiskFull = 0x107;       // short write, error 112, or nothing written
inline constexpr int crGzTrailer = 0x109;      // gzip trailer does not match
inline constexpr int crEncrypt = 0x10A;        // encryption failed
inline constexpr int crDecrypt = 0x10B;        // wrong password, wrong code, no encryption object
inline constexpr int crVerify = 0x10C;         // verification failed
inline constexpr int crNotFound = 0x10E;       // source not found
inline constexpr int crTimeout = 0x111;        // worker given up after a time-out
inline constexpr int crSizeDiffers = 0x115;    // sizes differ
inline constexpr int crVerifyOpen = 0x116;     // destination not opened for verification in time
inline constexpr int crDiffers = 0x11E;        // contents differ
inline constexpr int cwAttributes = 0x206;     // warning: attributes not set
inline constexpr int cwTimeStamp = 0x20F;      // warning: time stamps not set
inline constexpr int cwSummary = 0x210;        // warning: document summary not copied
inline constexpr int cwPermissions = 0x213;    // warning: permissions not copied
inline constexpr int cwAltStreams = 0x225;     // warning: alternate data streams not copied
inline constexpr int crSecondOpen = 0x302;     // file being verified not opened
inline constexpr int crSecondRead = 0x304;     // read error of the file being verified
inline constexpr int crSecondNotFound = 0x30E; // file being verified not found

// Operation bits (ErrorType).
inline constexpr int etNone = 0;
inline constexpr int etCopy = 0x1000;
inline constexpr int etGzip = 0x2000;
inline constexpr int etGunzip = 0x3000;
inline constexpr int etZip = 0x4000;
inline constexpr int etEncrypt = 0x5000;
inline constexpr int etDecrypt = 0x6000;
inline constexpr int etUnzip = 0x7000;

inline int CopyReason(int word) { return word & 0xFF; }
inline int CopySeverity(int word) { return (word >> 8) & 0xF; }
inline int CopyOperation(int word) { return word & 0xF000; }
// A warning (severity 2): the data arrived, a property did not.
inline bool IsCopyWarning(int word) { return CopySeverity(word) == 2; }

}  // namespace sv
