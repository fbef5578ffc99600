/*
 * Tests the reader of compiled message catalogues. It loads a fixture with plural forms and
 * contexts, a hand-built big-endian file, damaged inputs, and plural rules that are broken or
 * point past the stored forms. BuildMo writes the binary layout itself, so each test controls byte
 * order, entries and header text. The entry with the empty original holds the header fields that
 * HeaderField and the plural rule read.
 */
#include "foundation/mo_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "tests/support/test_support.h"

namespace sv {
namespace {

// Builds a catalogue by hand: header, then the sorted original and
// translation tables, then the strings. Big-endian when asked.
std::string BuildMo(std::vector<std::pair<std::string, std::string>> entries, bool big_endian) {
  // Both tables are sorted by original text before any offset is assigned, so the header entry
  // with the empty original comes first.
  std::sort(entries.begin(), entries.end());
  auto put32 = [&](std::string& out, uint32_t v) {
    unsigned char b[4];
    // For i = 0 the shift is 24 when big-endian and 0 otherwise, so the bytes come out most or
    // least significant first.
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v >> (big_endian ? 24 - 8 * i : 8 * i));
    out.append(reinterpret_cast<char*>(b), 4);
  };
  uint32_t n = static_cast<uint32_t>(entries.size());
  // The header is seven 32-bit words, 28 bytes, and each table holds n length and offset pairs of
  // 8 bytes. For n = 3, the translation table starts at 52 and the strings at 76.
  uint32_t orig = 28, trans = orig + 8 * n, data = trans + 8 * n;
  std::string head, otab, ttab, strings;
  // The magic word comes first, followed by revision 0, the count, both table offsets and a hash
  // table of size 0 at offset 0.
  put32(head, 0x950412de);
  put32(head, 0);
  put32(head, n);
  put32(head, orig);
  put32(head, trans);
  put32(head, 0);
  put32(head, 0);
  std::vector<std::pair<uint32_t, uint32_t>> o, t;
  for (auto& e : entries) {
    // Stored lengths exclude the NUL appended after each string. Plural forms arrive as one string
    // with embedded NULs.
    o.push_back({static_cast<uint32_t>(e.first.size()), data + static_cast<uint32_t>(strings.size())});
    strings += e.first;
    strings += '\0';
  }
  for (auto& e : entries) {
    t.push_back({static_cast<uint32_t>(e.second.size()), data + static_cast<uint32_t>(strings.size())});
    strings += e.second;
    strings += '\0';
  }
  for (auto& p : o) { put32(otab, p.first); put32(otab, p.second); }
  for (auto& p : t) { put32(ttab, p.first); put32(ttab, p.second); }
  return head + otab + ttab + strings;
}

TEST(MoCatalog, ReadsCompiledFixtureWithPluralsAndContexts) {
  TMoCatalog cat;
  ASSERT_EQ(cat.LoadFromFile(test::DataPath("locale/fixture.mo").string()), 0);
  EXPECT_EQ(cat.HeaderField("Language"), "pl");
  ASSERT_NE(cat.Find("File"), nullptr);
  EXPECT_EQ(*cat.Find("File"), "Plik");
  ASSERT_NE(cat.FindContext("menu", "File"), nullptr);
  EXPECT_EQ(*cat.FindContext("menu", "File"), "Plik (menu)");
  // A context entry is found only under its own context. The empty original is never found, even
  // though the header entry uses it.
  EXPECT_EQ(cat.FindContext("toolbar", "File"), nullptr);
  EXPECT_EQ(cat.Find("Untranslated"), nullptr);
  EXPECT_EQ(cat.Find(""), nullptr);
  ASSERT_NE(cat.Find("Line one\nLine two"), nullptr);
  EXPECT_EQ(*cat.Find("Line one\nLine two"), "Wiersz pierwszy\nWiersz drugi");

  // In the fixture's rule, 1 picks the first form, 2, 4 and 22 the second, and 0, 5, 12 and 111
  // the third.
  struct Case { uint64_t n; const char* files; const char* errors; };
  const Case cases[] = {
      {1, "Skopiowano %d plik", "%d błąd"},      {2, "Skopiowano %d pliki", "%d błędy"},
      {4, "Skopiowano %d pliki", "%d błędy"},    {5, "Skopiowano %d plików", "%d błędów"},
      {12, "Skopiowano %d plików", "%d błędów"}, {22, "Skopiowano %d pliki", "%d błędy"},
      {0, "Skopiowano %d plików", "%d błędów"},  {111, "Skopiowano %d plików", "%d błędów"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const std::string* files = cat.FindPlural("%d file copied", c.n);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(*files, c.files);
    const std::string* errors = cat.FindPluralContext("log", "%d error", c.n);
    ASSERT_NE(errors, nullptr);
    EXPECT_EQ(*errors, c.errors);
  }
  EXPECT_EQ(cat.FindPlural("%d error", 1), nullptr);  // only known in its context
}

TEST(MoCatalog, HandBuiltBigEndianCatalogueAndDefaultPluralRule) {
  std::string bytes = BuildMo({{"", "Content-Type: text/plain; charset=UTF-8\n"},
                               {"Cancel", "Abbrechen"},
                               {std::string("one\0many", 8), std::string("eins\0viele", 10)}},
                              true);
  TMoCatalog cat;
  ASSERT_EQ(cat.LoadFromBytes(bytes), 0);
  // Three entries are written, but Count reports 2 because the header entry is not counted.
  EXPECT_EQ(cat.Count(), 2u);
  ASSERT_NE(cat.Find("Cancel"), nullptr);
  EXPECT_EQ(*cat.Find("Cancel"), "Abbrechen");
  // No Plural-Forms header: the Germanic rule n != 1.
  EXPECT_EQ(*cat.FindPlural("one", 1), "eins");
  EXPECT_EQ(*cat.FindPlural("one", 0), "viele");
  EXPECT_EQ(*cat.FindPlural("one", 7), "viele");
}

TEST(MoCatalog, RejectsDamagedFilesAndReportsMissingOnes) {
  std::string good = BuildMo({{"a", "b"}}, false);
  struct Case { const char* what; std::string bytes; };
  std::string bad_magic = good;
  bad_magic[0] = 'X';
  // Dropping three bytes cuts into the last string, past the end the tables point at.
  std::string truncated = good.substr(0, good.size() - 3);
  std::string huge_count = good;
  // Offset 8 is the count word; setting its outer bytes makes the count far larger than the file.
  huge_count[8] = '\x7f';
  huge_count[11] = '\x7f';
  const Case cases[] = {{"empty", ""}, {"magic", bad_magic}, {"truncated", truncated},
                        {"count", huge_count}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMoCatalog cat;
    // Every damaged input is rejected with 13 and leaves the catalogue empty, while a missing file
    // gives 2.
    EXPECT_EQ(cat.LoadFromBytes(c.bytes), 13);
    EXPECT_TRUE(cat.Empty());
  }
  test::TempDir dir;
  TMoCatalog cat;
  EXPECT_EQ(cat.LoadFromFile(dir / "missing.mo"), 2);
}

TEST(MoCatalog, PluralRuleFallsBackWhenExpressionIsBroken) {
  std::string bytes = BuildMo({{"", "Plural-Forms: nplurals=2; plural=n >;\n"},
                               {std::string("x\0xs", 4), std::string("X1\0X2", 5)}},
                              false);
  TMoCatalog cat;
  ASSERT_EQ(cat.LoadFromBytes(bytes), 0);
  // The broken rule falls back to n != 1, so 1 picks the first form and 3 the second.
  EXPECT_EQ(*cat.FindPlural("x", 1), "X1");
  EXPECT_EQ(*cat.FindPlural("x", 3), "X2");
  // An index past the stored variants finds nothing rather than reading past.
  std::string odd = BuildMo({{"", "Plural-Forms: nplurals=3; plural=n;\n"},
                             {std::string("y\0ys", 4), std::string("Y1\0Y2", 5)}},
                            false);
  ASSERT_EQ(cat.LoadFromBytes(odd), 0);
  // The rule plural=n gives index 5, but only two forms are stored.
  EXPECT_EQ(cat.FindPlural("y", 5), nullptr);
  // Division by zero in a rule gives 0, no trap.
  std::string div = BuildMo({{"", "Plural-Forms: nplurals=2; plural=n/0;\n"},
                             {std::string("z\0zs", 4), std::string("Z1\0Z2", 5)}},
                            false);
  ASSERT_EQ(cat.LoadFromBytes(div), 0);
  // n/0 evaluates to 0, which selects the first form.
  EXPECT_EQ(*cat.FindPlural("z", 9), "Z1");
}

}  // namespace
}  // namespace sv
