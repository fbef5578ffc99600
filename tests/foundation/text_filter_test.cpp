/*
 * Tests wildcard masks and the TTextFilter built on them: mask lists split by a separator,
 * include, exclude and off modes, extension handling for file filters, regular expressions with
 * case and Unicode rules, errors raised as EFilterError that leave a pass-all filter, and Reset
 * and Assign.
 */
#include "foundation/text_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/wildcards.h"

namespace sv {
namespace {

struct MaskCase {
  const char* mask;
  const char* name;
  bool match;
};

TEST(Wildcards, MatchesWholeNamesWithoutRegardToCase) {
  const std::string many_a(200, 'a');
  // A mask must match the whole name, without regard to case and with simple Unicode folding; "?"
  // takes one character, brackets give ranges with "!" negating them, and other punctuation is
  // literal. The repeated-star case against 200 "a"s must be false, since no "b" follows.
  const MaskCase cases[] = {
      {"*.txt", "a.txt", true},
      {"*.txt", "A.TXT", true},
      {"*.txt", "a.txt.bak", false},
      {"readme.*", "readme", false},
      {"readme.*", "README.md", true},
      {"?.c", "x.c", true},
      {"?.c", "xy.c", false},
      {"?.c", "ä.c", true},  // "?" is one character, not one byte
      {"[a-c]*", "Banana", true},
      {"[a-c]*", "date", false},
      {"[!a-c]*", "date", true},
      {"[!a-c]*", "apple", false},
      {"ärger*", "ÄRGER.TXT", true},  // Unicode case folding
      {"straße", "STRASSE", false},   // simple folding only
      {"*", "", true},
      {"", "", true},
      {"", "x", false},
      {"a+b(c).{d}", "A+B(C).{D}", true},  // punctuation is literal
      {"*a*a*a*a*a*a*a*a*b", many_a.c_str(), false},
      {"*.log", "bad\xff name.log", true},  // bytes that are not UTF-8
  };
  for (const MaskCase& c : cases) {
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.mask << " ~ " << c.name;
  }
}

TEST(Wildcards, MalformedMasksRaise) {
  // An unclosed bracket, an empty set, a reversed range and invalid UTF-8 in the mask throw
  // EMaskError when the mask is built.
  for (const char* mask : {"[", "abc[de", "[]", "[!]", "[z-a]", "\xff*"}) {
    EXPECT_THROW(TMask{mask}, EMaskError) << mask;
  }
}

struct FilterCase {
  bool file_filter;
  TFilterMode mode;
  const char* filter;
  const char* name;
  bool passes;
};

TEST(TextFilter, MaskListsFollowTheirRules) {
  // In a file filter an item without a dot gets ".*", so "readme" no longer matches a bare
  // "readme"; a trailing dot also matches names without an extension; a leading "+" requires every
  // item to match and "!" negates an item; exclude inverts the result, off passes all, empty items
  // are skipped.
  const FilterCase cases[] = {
      // extension added to items without one
      {true, fmInclude, "*.txt|readme", "readme.md", true},
      {true, fmInclude, "*.txt|readme", "a.txt", true},
      {true, fmInclude, "*.txt|readme", "readme", false},
      // an item ending in a dot also matches names without extension
      {true, fmInclude, "makefile.", "makefile", true},
      {true, fmInclude, "makefile.", "Makefile", true},
      {true, fmInclude, "makefile.", "makefile.bak", false},
      // all must match, with a negated item
      {true, fmInclude, "+*.doc|!~*", "report.doc", true},
      {true, fmInclude, "+*.doc|!~*", "~report.doc", false},
      {true, fmInclude, "+*.doc|!~*", "report.txt", false},
      // negation in OR mode
      {false, fmInclude, "!tmp*", "data", true},
      {false, fmInclude, "!tmp*", "TMP1", false},
      // exclude inverts
      {true, fmExclude, "*.tmp", "x.tmp", false},
      {true, fmExclude, "*.tmp", "x.txt", true},
      // off passes everything
      {true, fmOff, "*.tmp", "x.tmp", true},
      // a lone "*" keeps meaning every name, also on file filters
      {true, fmInclude, "*", "Makefile", true},
      {true, fmInclude, "*", "a.b", true},
      // empty items are ignored wherever they stand
      {false, fmInclude, "|*.txt", "a.doc", false},
      {false, fmInclude, "|*.txt", "a.txt", true},
      {false, fmInclude, "*.txt||*.doc|", "a.doc", true},
      {false, fmInclude, "+|*.txt", "a.doc", false},
      {true, fmInclude, "|*.txt", "a.doc", false},
      {true, fmExclude, "|*.txt", "a.doc", true},
      // Unicode names
      {true, fmInclude, "Übersicht*", "übersicht 2024.ods", true},
      {false, fmInclude, "фото*", "ФОТО_001", true},
  };
  for (const FilterCase& c : cases) {
    // The second argument is the case option, which the regex test sets per case.
    TTextFilter f(c.file_filter, true);
    f.SetMode(c.mode);
    f.SetFilter(c.filter);
    EXPECT_EQ(f.MatchesFilter(c.name), c.passes)
        << (c.file_filter ? "file " : "") << c.filter << " ~ " << c.name;
  }
}

TEST(TextFilter, FileFilterStoresTheNormalizedMask) {
  TTextFilter f(true, true);
  f.SetFilter("*.txt|readme");
  // Filter returns the normalized text; items with a dot, empty items and a lone "*" stay as they
  // are, and a folder filter keeps its text unchanged.
  EXPECT_EQ(f.Filter(), "*.txt|readme.*");
  f.SetFilter("|makefile.|*");
  EXPECT_EQ(f.Filter(), "|makefile.|*");
  TTextFilter folders(false, true);
  folders.SetFilter("cache|tmp");
  EXPECT_EQ(folders.Filter(), "cache|tmp");
}

TEST(TextFilter, OnlyEmptyItemsPassEverything) {
  // When only empty items, or a lone "+", remain, every name passes.
  for (const char* mask : {"", "|", "||", "+"}) {
    TTextFilter f(false, true);
    f.SetMode(fmInclude);
    f.SetFilter(mask);
    EXPECT_TRUE(f.MatchesFilter("anything")) << "'" << mask << "'";
  }
}

struct RegexCase {
  bool ignore_case;
  const char* expr;
  const char* name;
  bool passes;
};

TEST(TextFilter, RegularExpressions) {
  const RegexCase cases[] = {
      {true, "\\.jpe?g$", "Photo.JPG", true},
      {false, "\\.jpe?g$", "Photo.JPG", false},
      {true, "^~", "~lock", true},
      {true, "^~", "a~b", false},
      {true, "tmp", "mytmpfile", true},  // found anywhere
      {true, "^ärger", "ÄRGER.txt", true},
      {true, "^\\w+\\.txt$", "Ωmega.txt", true},  // \w knows Unicode letters
      {true, "^.{5}$", "Größe", true},           // "." is one character
      {true, "^\\p{Cyrillic}+$", "Привет", true},
      {true, "\\.log$", "bad\xff name.log", true},
  };
  // An expression matches anywhere in the name unless anchored; the case option decides "JPG",
  // Unicode letter classes apply, "." takes one character, and a name with invalid UTF-8 is still
  // searched.
  for (const RegexCase& c : cases) {
    TTextFilter f(true, c.ignore_case);
    f.SetRegular(true);
    f.SetMode(fmInclude);
    f.SetFilter(c.expr);
    EXPECT_EQ(f.MatchesFilter(c.name), c.passes) << c.expr << " ~ " << c.name;
  }
}

TEST(TextFilter, IllegalTextsRaiseAndLeaveThePassAllForm) {
  TTextFilter masks(false, true);
  masks.SetMode(fmInclude);
  try {
    // The mask error leaves the filter at "*" with its mode kept, so it passes every name.
    masks.SetFilter("[");
    FAIL() << "no exception";
  } catch (const EFilterError& e) {
    EXPECT_STREQ(e.what(), "Illegal mask!");
  }
  EXPECT_EQ(masks.Filter(), "*");
  EXPECT_EQ(masks.Mode(), fmInclude);
  EXPECT_TRUE(masks.MatchesFilter("x"));

  TTextFilter regex(false, true);
  regex.SetRegular(true);
  regex.SetMode(fmExclude);
  try {
    // The expression error leaves "." with regular and exclude kept; "." matches any non-empty
    // name, so exclude rejects "x". Detail carries the error text.
    regex.SetFilter("(");
    FAIL() << "no exception";
  } catch (const EFilterError& e) {
    EXPECT_STREQ(e.what(), "Illegal regular expression!");
    EXPECT_FALSE(e.Detail.empty());
  }
  EXPECT_EQ(regex.Filter(), ".");
  EXPECT_TRUE(regex.Regular());
  EXPECT_EQ(regex.Mode(), fmExclude);
  EXPECT_FALSE(regex.MatchesFilter("x"));
}

TEST(TextFilter, CatastrophicExpressionEndsWithAFilterError) {
  TTextFilter f(false, false);
  f.SetRegular(true);
  f.SetMode(fmInclude);
  f.SetFilter("^(a+)+$");  // harmless on the trial subject
  EXPECT_TRUE(f.MatchesFilter("aaaa"));
  std::string name(40, 'a');
  name += '!';
  try {
    // Forty "a"s followed by "!" exceed the matching limit, so the call throws an error whose
    // message says "too complex" and whose Detail names the limit.
    f.MatchesFilter(name);
    FAIL() << "no exception";
  } catch (const EFilterError& e) {
    EXPECT_NE(std::string(e.what()).find("too complex"), std::string::npos) << e.what();
    EXPECT_NE(e.Detail.find("limit"), std::string::npos) << e.Detail;
  }
  // The filter stays usable.
  EXPECT_TRUE(f.MatchesFilter("aaa"));
}

TEST(TextFilter, ResetAssignAndDescription) {
  TTextFilter f(true, true);
  f.SetRegular(true);
  f.SetMode(fmInclude);
  f.SetFilter("^x");
  EXPECT_EQ(FilterDescription(f), "RE: only ^x");
  // Reset switches to masks, mode off and "*", but the expression text is kept: turning regular
  // back on restores "^x". MatchAll gives the pass-all text of the current kind, "*" for masks and
  // "." for expressions.
  f.Reset();
  EXPECT_FALSE(f.Regular());
  EXPECT_EQ(f.Mode(), fmOff);
  EXPECT_EQ(f.Filter(), "*");
  EXPECT_EQ(f.MatchAll(), "*");
  EXPECT_EQ(FilterDescription(f), "All files");
  f.SetMode(fmInclude);
  EXPECT_TRUE(f.MatchesFilter("y"));  // the mask "*" decides, not "^x"
  f.SetRegular(true);
  EXPECT_EQ(f.Filter(), "^x");  // the expression stayed
  EXPECT_EQ(f.MatchAll(), ".");

  TTextFilter source(false, true);
  source.SetSeparator(";");
  source.SetMode(fmExclude);
  source.SetFilter("*.bak;*.tmp");
  EXPECT_EQ(FilterDescription(source), "all except *.bak;*.tmp");
  TTextFilter target(true, false);
  // Assign copies separator, mode and filter but keeps the target's file-filter flag; mask
  // matching ignores case even with the target's case option off, as "A.TMP" shows.
  target.Assign(source);
  EXPECT_EQ(target.Separator(), ";");
  EXPECT_EQ(target.Mode(), fmExclude);
  EXPECT_TRUE(target.IsFileFilter());
  EXPECT_FALSE(target.MatchesFilter("A.TMP"));
  EXPECT_TRUE(target.MatchesFilter("a.txt"));

  // The case option stays the target's own for expressions.
  TTextFilter regex_source(false, true);
  regex_source.SetRegular(true);
  regex_source.SetMode(fmInclude);
  regex_source.SetFilter("abc");
  TTextFilter exact(false, false);
  exact.Assign(regex_source);
  EXPECT_TRUE(regex_source.MatchesFilter("ABC"));
  EXPECT_FALSE(exact.MatchesFilter("ABC"));
  EXPECT_TRUE(exact.MatchesFilter("abc"));
}

}  // namespace
}  // namespace sv
