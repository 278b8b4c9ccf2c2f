/*
 * Pins down, with input and output pairs and no viewer running, how request text is cut into
 * fields, how numbers and flags pass to and from text, and how viewer URLs become Windows paths.
 * Percent decoding and slash turning are checked alone first, then by their effect in whole URLs.
 * The tests share no state, so their order doesn't matter.
 */
#include "text_operations.h"

#include <gtest/gtest.h>

#include "document_paths.h"

namespace brev::fennick {
namespace {

TEST(TextOperations, SubstringsAndSearches) {
  EXPECT_EQ(Substring("abcdef", 2, 3), "cde");
  EXPECT_EQ(Substring("abcdef", 4, 10), "ef");
  // A count of -1 takes the rest of the text.
  EXPECT_EQ(Substring("abcdef", 4, -1), "ef");
  EXPECT_EQ(Substring("abcdef", -1, 2), "");
  EXPECT_EQ(Substring("abcdef", 6, 1), "");
  EXPECT_EQ(FindFirst("", "abc"), 0);
  EXPECT_EQ(FindFirst("b", "abcb"), 1);
  EXPECT_EQ(FindFirst("x", "abc"), -1);
  EXPECT_EQ(FindLast("", "abc"), 3);
  EXPECT_EQ(FindLast("b", "abcb"), 3);
  EXPECT_EQ(FindLast("x", "abc"), -1);
  EXPECT_TRUE(EqualsIgnoreCase("SHOWHITS", "showHits"));
  EXPECT_FALSE(EqualsIgnoreCase("SHOWHIT", "SHOWHITS"));
  EXPECT_FALSE(EqualsIgnoreCase("\xE9", "\xC9"));  // only a-z fold
  EXPECT_EQ(std::string(TextPointer(std::string())), "");
}

TEST(TextOperations, FieldsOfARequest) {
  const std::string request = "SHOWHITS|C:\\a.pdf|3|15";
  EXPECT_EQ(FieldAt(0, '|', request), "SHOWHITS");
  EXPECT_EQ(FieldAt(2, '|', request), "3");
  EXPECT_EQ(FieldAt(3, '|', request), "15");
  EXPECT_EQ(FieldAt(4, '|', request), "");
  EXPECT_EQ(FieldAt(-1, '|', request), "");
  // An empty field and one past the end both give "", so a caller can't tell them apart.
  EXPECT_EQ(FieldAt(1, '|', "a||b"), "");
  EXPECT_EQ(FieldAt(2, '|', "a||b"), "b");
  EXPECT_EQ(FieldAt(1, '|', "a|"), "");
}

TEST(TextOperations, NumbersTakeTheFallbackForAnythingButPlainDecimal) {
  struct Case {
    const char* text;
    // A lone "-" counts as 0, not as the fallback. The 32-bit limits themselves are accepted, and
    // 2147483648, one above, gives 99.
    std::int32_t expected;
  } cases[] = {{"-12", -12},       {"0", 0},           {"-", 0},
               {"1-2", 99},        {"+3", 99},         {" 3", 99},
               {"3 ", 99},         {"", 99},           {"3a", 99},
               {"2147483647", 2147483647},             {"-2147483648", -2147483647 - 1},
               {"2147483648", 99}, {"12345678901", 99}, {"\xB3", 99}};
  for (const Case& c : cases) EXPECT_EQ(TextToIntOr(c.text, 99), c.expected) << c.text;
  EXPECT_EQ(IntToText(-5), "-5");
  EXPECT_EQ(IntToText(65536), "65536");
  EXPECT_EQ(BoolToText(true), "TRUE");
  EXPECT_EQ(BoolToText(false), "FALSE");
}

TEST(TextOperations, PercentDecoding) {
  EXPECT_EQ(HexPairValue('4', '1', ' '), 'A');
  EXPECT_EQ(HexPairValue('f', 'F', ' '), 0xFF);
  EXPECT_EQ(HexPairValue('g', '1', '?'), '?');
  EXPECT_EQ(PercentDecode("a%20b"), "a b");
  // A bad pair turns into a space and uses up all three characters; a "%" with fewer than two
  // characters after it stays as it is.
  EXPECT_EQ(PercentDecode("%zz!"), " !");
  EXPECT_EQ(PercentDecode("end%4"), "end%4");
  EXPECT_EQ(PercentDecode("end%"), "end%");
  EXPECT_EQ(SlashesToBackslashes("C:/a/b"), "C:\\a\\b");
}

TEST(DocumentPaths, ViewerUrlsTurnBackIntoPaths) {
  struct Case {
    const char* url;
    const char* path;
  } cases[] = {
      {"pdf://localhost/C:/Docs/a%20b.pdf?from_tarq", "C:\\Docs\\a b.pdf"},
      {"PDF://LOCALHOST/C:/DOCS/A%20B.PDF?FROM_TARQ", "C:\\DOCS\\A B.PDF"},
      {"pdf://localhost///srv/sh/x.pdf", "\\\\srv\\sh\\x.pdf"},
      {"pdf://localhost////srv/sh/x.pdf", "\\\\srv\\sh\\x.pdf"},
      {"pdf://localhost/srv/sh/x.pdf", "\\\\srv\\sh\\x.pdf"},
      {"pdf://localhost//C:/x.pdf", "C:\\x.pdf"},
      {"pdf://localhost/Q/nowhere/x.pdf", "Q:\\nowhere\\x.pdf"},  // no server "Q": a drive letter
      {"pdf://localhost/", ""},
      {"report.pdf", "report.pdf"},
      {"pdf://localhost/C:/a%4", "C:\\a%4"},
      {"pdf://localhost/C:/a%zzb.pdf", "C:\\a b.pdf"},
  };
  // One, three or four slashes before "srv" all give the same server path, and text without the
  // URL prefix comes back unchanged.
  for (const Case& c : cases) EXPECT_EQ(UrlToPath(c.url), c.path) << c.url;
}

TEST(DocumentPaths, OwnSuffixIsCutIgnoringCase) {
  std::string url = "pdf://localhost/C:/x.pdf?FROM_TARQ";
  // The result is false when a suffix was cut and true when there was none.
  EXPECT_FALSE(StripOwnUrlSuffix(url));
  EXPECT_EQ(url, "pdf://localhost/C:/x.pdf");
  EXPECT_TRUE(StripOwnUrlSuffix(url));
  EXPECT_EQ(url, "pdf://localhost/C:/x.pdf");
}

}  // namespace
}  // namespace brev::fennick
