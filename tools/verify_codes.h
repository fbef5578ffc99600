// Result codes of the verification of separate files, shared by the local
// and the FTP walks: the low byte says "verify", the high byte the form of
// the stored copy (plain, gzip, encrypted), the next byte not found or failed.
#pragma once

namespace sv {

constexpr int kCodeNotFoundPlain = 0x020C;
constexpr int kCodeNotFoundGz = 0x320C;
constexpr int kCodeNotFoundEnc = 0x620C;
constexpr int kCodeFailedPlain = 0x010C;
constexpr int kCodeFailedGz = 0x310C;
constexpr int kCodeFailedEnc = 0x610C;
// The reason a wrong password gives when an encrypted copy is opened.
constexpr int kReasonWrongPassword = 11;

}  // namespace sv
