/*
 * Checks the error-code helpers and the texts built from codes against fixed expected strings.
 * Result codes carry a facility from bit 16 up. Copy-error codes pack an operation in the top hex
 * digit, a severity in the next and a reason in the low byte, and the cases show how each part
 * picks the prefix, the message and the "(-> ...)" suffix. Also covers finding a file-exists code
 * in a text and the separator and format helpers.
 */
#include "foundation/error_texts.h"

#include <gtest/gtest.h>

#include "foundation/format.h"

namespace sv {
namespace {

TEST(ErrorTexts, ResultCodes) {
  // The facility goes into bits 16 and up, over the code's low 16 bits: 7 << 16 | 0x2345 =
  // 0x72345, so the 0x1 above bit 15 is dropped.
  EXPECT_EQ(MakeResultCode(7, 0x12345), 0x72345u);
  // Neither 0x70000 nor 0x70005 sets the top bit, yet the second counts as failed, so the nonzero
  // low part decides.
  EXPECT_TRUE(SucceededCode(0x70000));
  EXPECT_TRUE(FailedCode(0x70005));
  // Only the low 16 bits are compared with the plain code, so the 0x8007 above them is ignored.
  EXPECT_TRUE(MatchesCode(0x80070005, 5));
  EXPECT_FALSE(MatchesCode(0x80070005, 7));
}

TEST(ErrorTexts, SystemMessages) {
  EXPECT_EQ(SystemErrorMessage(5), "Access is denied. (0x00000005)");
  // Facility 7 over code 112 gives 0x00070070, and the low part still picks the system message.
  EXPECT_EQ(SystemErrorMessage(MakeResultCode(7, 112)),
            "There is not enough space on the disk. (0x00070070)");
  EXPECT_EQ(SystemErrorMessage(0x80070005), "Access is denied. (0x80070005)");
  // Facility 128 has its own text and does not look up the low code.
  EXPECT_EQ(SystemErrorMessage(MakeResultCode(128, 2)), "Error in SHFileOperation (0x00800002)");
  // A code with no known text falls back to its hex value alone; FormatSystemErrorText below
  // instead puts "Error code" before the value in parentheses.
  EXPECT_EQ(SystemErrorMessage(0x7FFF), "Error code = 0x00007FFF");
  EXPECT_EQ(FormatSystemErrorText(2),
            "System error: The system cannot find the file specified. (0x00000002)");
  EXPECT_EQ(FormatSystemErrorText(0x7FFF), "System error: Error code (0x00007FFF)");
}

TEST(ErrorTexts, CopyErrorTexts) {
  // 0x2104 reads as operation 2 (gzip), severity 1 ("Error -") and reason 4 (read). An empty
  // detail drops its parentheses, operation 0 or 8 drops the suffix, and the last case keeps the
  // percent signs in name and detail as literal text.
  struct Case {
    int code;
    const char* name;
    const char* detail;
    const char* text;
  } cases[] = {
      {0x1105, "a.txt", "", "Error - Could not write to file: \"a.txt\" (-> Copy)"},
      {0x1080, "a.txt", "", "Terminated by user: \"a.txt\" (-> Copy)"},
      {0x1127, "a.txt", "", "Error - Unknown error code ($00001127): \"a.txt\" (-> Copy)"},
      {0x2104, "a.txt", "disk gone", "Error - Could not read from file: \"a.txt\" (disk gone) (-> gzip)"},
      {0x0104, "a.txt", "disk gone", "Error - Could not read from file: \"a.txt\" (disk gone)"},
      {0x0104, "a.txt", "", "Error - Could not read from file: \"a.txt\""},
      {0x8104, "a.txt", "", "Error - Could not read from file: \"a.txt\""},  // operation 8: none
      {0x7206, "", "ignored", "Warning - Attributes could not be set (-> Unzip)"},
      {0x030E, "", "", "Error(2) - File not found"},
      {0x0410, "b", "", "Error copying document summary: \"b\""},  // severity 4: no prefix
      {0x1105, "100% done.txt", "50%s", "Error - Could not write to file: \"100% done.txt\" (50%s) (-> Copy)"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetCopyErrorText(c.code, c.name, c.detail), c.text) << c.code;
}

TEST(ErrorTexts, ReasonZeroWithSeverityIsNotSuccess) {
  // With a severity, reason 0 yields the bare prefix. Only when severity and reason are both 0, as
  // in 0x1000, is the success text used.
  EXPECT_EQ(GetCopyErrorText(0x1100, "a.txt"), "Error: \"a.txt\" (-> Copy)");
  EXPECT_EQ(GetCopyErrorText(0x0200, ""), "Warning");
  EXPECT_EQ(GetCopyErrorText(0x0300, "b"), "Error(2): \"b\"");
  EXPECT_EQ(GetCopyErrorText(0x1000, ""), "The operation completed successfully. (-> Copy)");
}

TEST(ErrorTexts, TextForNamesTheRightFile) {
  // Write failures name the destination and read failures name the source.
  EXPECT_EQ(GetCopyErrorTextFor("/src/a", "/dst/a", 0x1105),
            "Error - Could not write to file: \"/dst/a\" (-> Copy)");
  EXPECT_EQ(GetCopyErrorTextFor("/src/a", "/dst/a", 0x1104),
            "Error - Could not read from file: \"/src/a\" (-> Copy)");
  // Every reason listed here is expected to name the destination.
  for (int reason : {1, 5, 6, 13, 15, 20, 23, 25, 35})
    EXPECT_NE(GetCopyErrorTextFor("S", "D", 0x100 | reason).find("\"D\""), std::string::npos) << reason;
}

TEST(ErrorTexts, FileExistsText) {
  // Only the first 0x code in the text counts, and it must be 0x00000050. A short code or a bare
  // 0x does not match.
  EXPECT_TRUE(IsFileExistsErrorText("System error: The file exists. (0x00000050)"));
  EXPECT_FALSE(IsFileExistsErrorText("System error: Access is denied. (0x00000005)"));
  EXPECT_FALSE(IsFileExistsErrorText("no code here"));
  EXPECT_FALSE(IsFileExistsErrorText("(0x12)"));
  EXPECT_FALSE(IsFileExistsErrorText("0x"));
  EXPECT_FALSE(IsFileExistsErrorText("0x00000005 then 0x00000050"));  // only the first counts
}

TEST(ErrorTexts, SeparatorsAndSafeFormat) {
  EXPECT_EQ(SlashToBackslash("a/b/c"), "a\\b\\c");
  EXPECT_EQ(BackslashToSlash("a\\b\\c"), "a/b/c");
  // Too few arguments give the format behind "Format error:" rather than a partly filled text.
  EXPECT_EQ(SafeFormat("%s and %s", {"one"}), "Format error: %s and %s");
}

}  // namespace
}  // namespace sv
