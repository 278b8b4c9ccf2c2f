#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/readers/formats/xml_reader.h"
#include "reader_test_support.h"
#include "test_bytes.h"

namespace brev::engine {
namespace {

using testing::ReaderFixture;

using testing::kParagraphMark;

class XmlTest : public ReaderFixture {
 protected:
  // The record offsets the scanner would list for `xml` under `rule`.
  std::vector<std::int32_t> Records(const std::string& name, const std::string& rule) {
    ReaderState r;
    r.format = 62;
    std::vector<std::int32_t> offsets;
    EXPECT_EQ(Open_Document_File(r, name), 0);
    Seek_Document_Reader(r, 0, 0, 0);
    r.position = ReaderPosition{};
    const int count = Walk_XML_Document(r, true, rule, [&](std::int32_t at) { offsets.push_back(at); });
    EXPECT_EQ(count, static_cast<int>(offsets.size()));
    Close_Document_Source(r);
    return offsets;
  }

  // The characters of one record and its title.
  struct Record {
    std::string text;
    std::string title;
  };
  Record Read_Record(const std::string& name, const std::string& rule) {
    reader_ = ReaderState();
    reader_.format = 62;
    reader_.ident_field = rule;
    EXPECT_EQ(Open_Document_Reader(reader_, name), 0) << name;
    Record record;
    record.text = Characters();
    record.title = reader_.meta_title;
    Close_Document_Reader(reader_);
    return record;
  }
};

TEST_F(XmlTest, RecordRule) {
  struct Case {
    const char* rule;
    int level;
    const char* title;
  } cases[] = {{"", 1, ""}, {"2 title", 2, "TITLE"}, {"0", 0, ""}, {"-3 x", 1, "X"}, {"abc name", 1, "NAME"}};
  for (const Case& c : cases) {
    const XmlRecordRule rule = Parse_XML_Record_Rule(c.rule);
    EXPECT_EQ(rule.level, c.level) << c.rule;
    EXPECT_EQ(rule.title_name, c.title) << c.rule;
  }
}

TEST_F(XmlTest, RecordsAndTheirOutlines) {
  const std::string books =
      "<?xml version=\"1.0\"?>\n<!-- shelf -->\n<lib>\n"
      " <book><chapter><title>One</title><p>first text</p><title>Two</title></chapter>\n"
      "  <chapter><p>only text</p><note/></chapter></book>\n"
      " <book id=\"7\" lang=\"en\"><name>B</name><x note=\"a>b\">C  </x></book>\n</lib>\n";
  Write("BOOKS.XML", books);
  const auto name = [](std::int32_t at) { return "BOOKS.XML (" + std::to_string(at) + ")"; };

  // No rule: every child of the root is a record titled by its first text.
  const auto level1 = Records("BOOKS.XML", "");
  ASSERT_EQ(level1.size(), 2u);
  EXPECT_EQ(books.substr(static_cast<std::size_t>(level1[0]), 6), "<book>");
  Record second = Read_Record(name(level1[1]), "");
  EXPECT_EQ(second.text, "book: " + kParagraphMark + "  id: 7  " + kParagraphMark + "  lang: en  " + kParagraphMark + "  name: B" + kParagraphMark +
                             "  x: " + kParagraphMark + "    note: a>b  C" + kParagraphMark);
  EXPECT_EQ(second.title, "B");

  // Level 2 with TITLE: the chapters (and the second book's children),
  // titled by their last TITLE element.
  const auto level2 = Records("BOOKS.XML", "2 TITLE");
  ASSERT_EQ(level2.size(), 4u);
  EXPECT_EQ(books.substr(static_cast<std::size_t>(level2[2]), 6), "<name>");
  Record chapter = Read_Record(name(level2[0]), "2 TITLE");
  EXPECT_EQ(chapter.text, "chapter: " + kParagraphMark + "  title: One" + kParagraphMark + "  p: first text" + kParagraphMark + "  title: Two" + kParagraphMark);
  EXPECT_EQ(chapter.title, "Two");
  chapter = Read_Record(name(level2[1]), "2 TITLE");
  EXPECT_EQ(chapter.text, "chapter: " + kParagraphMark + "  p: only text" + kParagraphMark + "  note: " + kParagraphMark);
  EXPECT_EQ(chapter.title, "only text");

  // Level 0: one record, the whole file from its first element.
  const auto level0 = Records("BOOKS.XML", "0");
  ASSERT_EQ(level0.size(), 1u);
  EXPECT_EQ(books.substr(static_cast<std::size_t>(level0[0]), 5), "<lib>");
  const std::string whole = Read_Record(name(level0[0]), "0").text;
  EXPECT_EQ(whole.rfind("lib: " + kParagraphMark + "  book: " + kParagraphMark + "    chapter: ", 0), 0u) << whole;
  EXPECT_EQ(whole.substr(whole.size() - 7), "a>b  C" + kParagraphMark);

  // The same file in two-byte text reads alike (its offsets are doubled).
  std::string wide = "\xFF\xFE";
  for (char c : books) wide += std::string{c, '\0'};
  Write("WIDE.XML", wide);
  const auto wide_records = Records("WIDE.XML", "");
  ASSERT_EQ(wide_records.size(), 2u);
  EXPECT_EQ(wide_records[1], 2 + 2 * level1[1]);
  EXPECT_EQ(Read_Record("WIDE.XML (" + std::to_string(wide_records[1]) + ")", "").text, second.text);

  // A folder whose name holds '(' still opens.
  std::filesystem::create_directory("SET (2)");
  Write("SET (2)/BOOKS.XML", books);
  EXPECT_EQ(Read_Record("SET (2)\\BOOKS.XML (" + std::to_string(level1[1]) + ")", "").text, second.text);
}

TEST_F(XmlTest, RecordsInUtf8OrADeclaredSetAreReadInTheEngineCodePage) {
  Write("UTF8.XML", "<?xml version=\"1.0\"?>\n<r><a><name>Bj\xC3\xB6rn</name><b>Gr\xC3\xBC\xC3\x9F" "e \xE2\x86\x92</b></a></r>");
  Record record = Read_Record("UTF8.XML (25)", "");
  EXPECT_EQ(record.text, "a: " + kParagraphMark + "  name: Bj\xF6rn" + kParagraphMark + "  b: Gr\xFC\xDF" "e ?" + kParagraphMark);
  EXPECT_EQ(record.title, "Bj\xF6rn");
  Write("LATIN2.XML", "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><r><a>\xB3\xF3" "d\xBC</a></r>");
  EXPECT_EQ(Read_Record("LATIN2.XML (46)", "").text, "a: ?\xF3" "d?" + kParagraphMark);
  Write("ANSI.XML", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r><a>Bj\xC3\xB6rn</a></r>");
  EXPECT_EQ(Read_Record("ANSI.XML (48)", "").text, "a: Bj\xC3\xB6rn" + kParagraphMark) << "a declared code page stays";
}

TEST_F(XmlTest, DamagedFilesAndNames) {
  // Malformed markup ends the walk with the records found so far.
  const std::string cut = "<r><a>one</a><a>two</a><a>thr";
  Write("CUT.XML", cut);
  EXPECT_EQ(Records("CUT.XML", "").size(), 3u);
  Write("OPEN.XML", "<r><a>ok</a><a x=\"never closed>text</a><a>b</a></r>");
  EXPECT_EQ(Records("OPEN.XML", "").size(), 1u);
  Write("NONE.XML", "no markup at all");
  EXPECT_TRUE(Records("NONE.XML", "").empty());
  // A record cut short holds what was rendered.
  EXPECT_EQ(Read_Record("CUT.XML (13)", "").text, "a: two" + kParagraphMark);
  EXPECT_EQ(Read_Record("CUT.XML (23)", "").text, "a: thr");

  // Offsets outside the file and missing files do not open; a name without
  // an offset reads the file from its first element.
  for (const char* name : {"CUT.XML (99999)", "CUT.XML (-4)", "CUT.XML (99999999999999999999)", "GONE.XML (0)"}) {
    reader_ = ReaderState();
    reader_.format = 62;
    EXPECT_EQ(Open_Document_Reader(reader_, name), 1) << name;
    Close_Document_Reader(reader_);
  }
  EXPECT_EQ(Read_Record("CUT.XML", "").text, "r: " + kParagraphMark + "  a: one" + kParagraphMark + "  a: two" + kParagraphMark + "  a: thr");
  EXPECT_EQ(Read_Record("CUT.XML (x)", "").text.substr(0, 3), "r: ");
}

}  // namespace
}  // namespace brev::engine
