// The copy decision of the directory backup, case by case.
#include "backup/run/copy_decision.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "foundation/file_attributes.h"

namespace sv {
namespace {

constexpr int64_t kT = 1577836800;  // 2020-01-01 00:00:00 UTC

// One row of the table: the rules and facts handed to DecideCopy, and the expected result.
// attr_update defaults to false, so only rows that expect an attribute update name it.
struct Case {
  const char* name;
  TCopyRules rules;
  TCopyFacts facts;
  bool copy;
  TCopyReason reason;
  bool attr_update = false;
};

// Delta defaults to 2 s with no hour rule. So with Rules(cmNewer), Facts(2) counts as up to date
// and Facts(3) is copied.
TCopyRules Rules(int mode, int64_t delta = 2, bool hour = false) {
  TCopyRules r;
  r.CompareMode = mode;
  r.DeltaTime = delta;
  r.HourTolerance = hour;
  return r;
}

// Sets only ArchiveMode, so the compare mode, delta and hour rule keep the defaults of TCopyRules.
TCopyRules Arch() {
  TCopyRules r;
  r.ArchiveMode = true;
  return r;
}

// Source of 100 bytes at kT + source_offset, its copy at kT.
TCopyFacts Facts(int64_t source_offset, int64_t dest_size = 100, int64_t source_size = 100,
                 uint32_t source_attr = 0, uint32_t dest_attr = 0) {
  // The copy always exists here. Both attribute words default to 0, so attributes match unless a
  // row passes them.
  TCopyFacts f;
  f.SourceAttr = source_attr;
  f.SourceSize = source_size;
  f.SourceTime = kT + source_offset;
  f.DestExists = true;
  f.DestAttr = dest_attr;
  f.DestSize = dest_size;
  f.DestTime = kT;
  return f;
}

// Keeps every other field of Facts(0); only DestExists changes.
TCopyFacts Missing() {
  TCopyFacts f = Facts(0);
  f.DestExists = false;
  return f;
}

// StoredSize is a callable, not a value, so DecideCopy can put off reading the packed copy's
// header. ReadsTheCopyOnlyWhenNeeded counts these calls.
TCopyFacts Stored(TCopyFacts f, int64_t stored) {
  f.StoredSize = [stored] { return stored; };
  return f;
}

TCopyRules Packed(TCopyRules r) {
  r.Packed = true;
  return r;
}

// Packed newer-mode rules that also compare the copy's zip encryption with Encrypt.
TCopyRules ZipEncryptionChanged(bool encrypt) {
  TCopyRules r = Packed(Rules(cmNewer));
  r.CheckZipEncryption = true;
  r.Encrypt = encrypt;
  return r;
}

TCopyFacts ZipEncrypted(bool encrypted) {
  // Stored size 100 equals the source size 100 and the times are equal, so only the encryption
  // state can force a copy.
  TCopyFacts f = Stored(Facts(0), 100);
  f.DestZipEncrypted = [encrypted] { return encrypted; };
  return f;
}

// The hour rows read as follows. Offset 3602 with the hour rule leaves 3602 − 3600 = 2 s, which is
// within a delta of 2 but not a delta of 1. Two full hours (7200) are not forgiven.
const Case kCases[] = {
    {"missing copy", Rules(cmNewer), Missing(), true, crMissing},
    {"same time", Rules(cmNewer), Facts(0), false, crUpToDate},
    {"newer inside tolerance", Rules(cmNewer), Facts(2), false, crUpToDate},
    {"newer beyond tolerance", Rules(cmNewer), Facts(3), true, crTime},
    {"older, newer-only mode", Rules(cmNewer), Facts(-100), false, crUpToDate},
    {"older, any-time mode", Rules(cmTime), Facts(-100), true, crTime},
    {"hour and 2 s, tolerance 2", Rules(cmNewer, 2, true), Facts(3602), false, crUpToDate},
    {"hour and 2 s, tolerance 1", Rules(cmNewer, 1, true), Facts(3602), true, crTime},
    {"hour and 2 s, no hour rule", Rules(cmNewer, 2, false), Facts(3602), true, crTime},
    {"hour older, any-time mode", Rules(cmTime, 2, true), Facts(-3600), false, crUpToDate},
    {"two hours, hour rule", Rules(cmNewer, 2, true), Facts(7200), true, crTime},
    {"size mode ignores time", Rules(cmSize), Facts(5000), false, crUpToDate},
    {"size mode, sizes differ", Rules(cmSize), Facts(0, 90), true, crSize},
    {"size mode, empty source", Rules(cmSize), Facts(0, 90, 0), false, crUpToDate},
    {"time-or-size, sizes differ", Rules(cmTimeOrSize), Facts(0, 90), true, crSize},
    {"time-or-size, time first", Rules(cmTimeOrSize), Facts(100, 90), true, crTime},
    // A plain copy of another size than its source is damaged whatever the mode.
    {"newer mode, damaged copy", Rules(cmNewer), Facts(0, 90), true, crSize},
    {"packed, stored size agrees", Packed(Rules(cmSize)), Stored(Facts(0, 40), 100), false, crUpToDate},
    {"packed, stored size differs", Packed(Rules(cmSize)), Stored(Facts(0, 40), 80), true, crSize},
    {"packed, header unreadable", Packed(Rules(cmNewer)), Stored(Facts(0, 40), 0), true, crSize},
    {"attributes differ", Rules(cmNewer), Facts(0, 100, 100, faReadOnly, 0), false, crUpToDate, true},
    {"only archive bit differs", Rules(cmNewer), Facts(0, 100, 100, faArchive, 0), false, crUpToDate},
    {"archive bit set", Arch(), Facts(0, 100, 100, faArchive), true, crArchiveBit},
    {"archive bit set, copy newer", Arch(), Facts(-500, 100, 100, faArchive), true, crArchiveBit},
    // The archive bit alone decides: no time comparison for a file without it.
    {"no archive bit, source newer", Arch(), Facts(5000), false, crArchiveBit},
    {"no archive bit, copy missing", Arch(), Missing(), true, crArchiveBit},
    {"zip encryption switched on", ZipEncryptionChanged(true), ZipEncrypted(false), true, crTime},
    {"zip encryption switched off", ZipEncryptionChanged(false), ZipEncrypted(true), true, crTime},
    {"zip encryption as the task's", ZipEncryptionChanged(true), ZipEncrypted(true), false, crUpToDate},
};

// Lets gtest print a parameter by its name rather than as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CopyDecisionTest : public ::testing::TestWithParam<Case> {};

TEST_P(CopyDecisionTest, DecidesAsTheRulesSay) {
  const Case& c = GetParam();
  const TCopyDecision d = DecideCopy(c.rules, c.facts);
  EXPECT_EQ(d.Copy, c.copy) << c.name;
  // When no copy is made, any reason other than crArchiveBit is expected as crUpToDate.
  // Archive-mode rows keep crArchiveBit even when they don't copy.
  EXPECT_EQ(d.Copy || d.Reason == crArchiveBit ? d.Reason : crUpToDate, c.reason) << c.name;
  EXPECT_EQ(d.AttrUpdate, c.attr_update) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyDecisionTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // Test names allow only letters, digits and '_'. So "same time" becomes
                           // "same_time" and "hour and 2 s, tolerance 2" becomes
                           // "hour_and_2_s__tolerance_2".
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST(CopyDecision, ReadsTheCopyOnlyWhenNeeded) {
  int reads = 0;
  // The source is 100 s newer, well beyond the 2 s delta. The packed copy is 40 bytes.
  TCopyFacts f = Facts(100, 40);
  f.StoredSize = [&reads] { ++reads; return int64_t{100}; };
  TCopyRules r = Packed(Rules(cmNewer));
  EXPECT_TRUE(DecideCopy(r, f).Copy);  // the time decides
  EXPECT_EQ(reads, 0);
  // With equal times, the time no longer decides, so the stored size must be read.
  f.SourceTime = kT;
  const TCopyDecision d = DecideCopy(r, f);
  EXPECT_FALSE(d.Copy);
  // The size read once is handed back in the decision, so callers need not read the header again.
  EXPECT_EQ(d.StoredSize, 100);
  EXPECT_EQ(reads, 1);
}

}  // namespace
}  // namespace sv
