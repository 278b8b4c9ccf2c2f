// Every fixture of the MP3, XML, table, help-page, drawing, WordPerfect,
// older word-processor, office-document and e-mail readers, and archives of
// every method, cut short and bit-flipped, each read to the end in a child
// process: a crash or a read that takes longer than five seconds fails.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "chm_maker.h"
#include "dbase_maker.h"
#include "dwg_maker.h"
#include "legacy_maker.h"
#include "mail_maker.h"
#include "office_fixtures.h"
#include "zip_maker.h"
#include "wordperfect_maker.h"
#include "engine/frame/code_pages.h"
#include "engine/readers/containers/chm_pages.h"
#include "engine/readers/containers/zip_archive.h"
#include "engine/readers/formats/dbase_table.h"
#include "engine/readers/formats/xml_reader.h"
#include "reader_test_support.h"
#include "test_bytes.h"

namespace brev::engine {
namespace {

using testing::ReaderFixture;
using namespace std::string_literals;

// The fixture cut at a spread of lengths, then flipped at seeded bits.
std::vector<std::string> Damaged(const std::string& bytes, unsigned seed) {
  std::vector<std::string> out;
  // The step is at least 1, or the loop would never advance on a fixture under 40 bytes. A fixture
  // of 1000 bytes is cut every 25 bytes, at 0, 25 and so on to 975; the whole fixture is not among
  // the cuts. Rounding down gives at most 79 cuts for a fixture of any size.
  const std::size_t step = std::max<std::size_t>(1, bytes.size() / 40);
  for (std::size_t n = 0; n < bytes.size(); n += step) out.push_back(bytes.substr(0, n));
  // The generator's sequence is fixed by the standard, so a given seed damages the same bits on
  // every run and a reported case number can be reproduced.
  std::mt19937 random(seed);
  for (int i = 0; i < 60; ++i) {
    std::string flipped = bytes;
    // One to four flips, fifteen variants of each count.
    for (int k = 0; k < 1 + i % 4; ++k) {
      // The fixture must not be empty, as the remainder would then divide by zero.
      const std::size_t at = random() % flipped.size();
      flipped[at] = static_cast<char>(flipped[at] ^ (1u << (random() % 8)));
    }
    out.push_back(flipped);
  }
  return out;
}

class DamagedInputTest : public ReaderFixture {
 protected:
  // Runs the read in a forked child, so that a crash ends only that child and the remaining cases
  // still run. What the read changes in memory is lost with the child, and a failed expectation
  // inside it does not reach the parent: only the way the child ends is judged. Files it writes do
  // stay behind for the next case.
  void Expect_Survives(const std::function<void()>& read, const std::string& what) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The signal's default action kills the process, so an endless loop ends as a failed case
      // instead of hanging the suite.
      alarm(5);
      read();
      // Leaves without running exit handlers or flushing the output buffers inherited from the
      // parent, which would otherwise be printed twice. Returning instead would let the child go
      // on with the remaining tests.
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Death by a signal makes WIFEXITED false. The raw status in the message tells which one: its
    // low seven bits are the signal number on Linux, 14 for the alarm and 11 for a segmentation
    // fault.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what << " status " << status;
  }

  // Documents of `format` damaged, each opened and read to its end.
  void Expect_Fixtures_Survive(const std::vector<std::pair<std::string, std::uint8_t>>& fixtures) {
    int n = 0;
    for (const auto& [fixture, format] : fixtures) {
      // The seed follows from the format alone, so adding or moving a fixture in the list does not
      // change the damage done to the others.
      for (const std::string& bytes : Damaged(fixture, 125 + static_cast<unsigned>(format))) {
        Expect_Survives(
            [&] {
              // A refused open is a good outcome for damaged bytes; the characters are read only
              // when the open gives 0.
              if (Open(bytes, format, 0, "D.DOC") == 0) Characters();
            },
            "format " + std::to_string(format) + " " + std::to_string(n++));
      }
    }
  }
};

TEST_F(DamagedInputTest, Mp3Tags) {
  // An ID3v2.3 frame: the four-letter name, the big-endian size of the data without this head, two
  // flag bytes, then the data.
  auto frame = [](const std::string& id, const std::string& data) { return id + testing::Be32(data.size()) + "\0\0"s + data; };
  // The first byte of each text is its encoding: 1 is UTF-16 with a byte order mark, here FF FE
  // for low byte first, and 0 is Latin-1. The zeros at the end are padding.
  const std::string body = frame("TIT2", "\x01\xFF\xFE" "A\0b\0"s) + frame("TPE1", "\0Band"s) + std::string(16, '\0');
  // The flag 0x40 announces an extended header, whose 10 bytes are added to the size. The body has
  // 17 + 15 + 16 = 48 bytes, which gives 58. ID3 sizes use seven bits of each byte, so a single
  // byte is enough only while the sum stays below 128.
  std::string v2 = "ID3\x03\0\x40\0\0\0"s + static_cast<char>(body.size() + 10);
  v2 += testing::Be32(6) + "\0\0"s + testing::Be32(0) + body + std::string(200, 'U');
  std::string v1 = std::string(200, 'U') + "TAG" + std::string(124, 'x');
  v1.back() = 84;
  int n = 0;
  for (const std::string& fixture : {v2, v1}) {
    // The count so far is part of the seed, so the second fixture is not flipped with the first
    // one's sequence. The 268 bytes of v2 give 45 cuts and 60 flips, which makes the seed for v1
    // 135.
    for (const std::string& bytes : Damaged(fixture, 30 + static_cast<unsigned>(n))) {
      Expect_Survives(
          [&] {
            if (Open(bytes, 60, 0, "SONG.MP3") == 0) Characters();
          },
          "mp3 " + std::to_string(n++));
    }
  }
}

TEST_F(DamagedInputTest, XmlRecords) {
  // The attribute value a>b holds a > inside quotes, which must not be taken for the end of the
  // tag.
  const std::string xml =
      "<?xml version=\"1.0\"?><lib><book id=\"1\" x=\"a>b\"><title>One</title><p>text</p></book>"
      "<book><title>Two</title><empty/></book></lib>";
  int n = 0;
  for (const std::string& bytes : Damaged(xml, 62)) {
    Expect_Survives(
        [&] {
          // Each case writes over the same file. That works because the parent waits for one child
          // before it starts the next.
          Write("D.XML", bytes);
          ReaderState r;
          r.format = 62;
          if (Open_Document_File(r, "D.XML") == 0) {
            Seek_Document_Reader(r, 0, 0, 0);
            r.position = ReaderPosition{};
            Walk_XML_Document(r, true, "1", [](std::int32_t) {});
          }
          Close_Document_Source(r);
          // In the undamaged text, byte 21 is the start of the lib element, right after the 21
          // characters of the declaration, and byte 26 is the start of the first book.
          for (const char* name : {"D.XML (0)", "D.XML (21)", "D.XML (26)"}) {
            reader_ = ReaderState();
            reader_.format = 62;
            if (Open_Document_Reader(reader_, name) == 0) Characters();
            Close_Document_Reader(reader_);
          }
        },
        "xml " + std::to_string(n++));
  }
}

TEST_F(DamagedInputTest, DBaseTablesAndMemos) {
  struct Layout {
    std::uint8_t version;
    const char* memo_file;
    int block;
  } layouts[] = {{0x83, "T.DBT", 512}, {0x8B, "T.DBT", 512}, {0xF5, "T.FPT", 64}};
  int n = 0;
  for (const Layout& layout : layouts) {
    testing::DBaseMaker maker(layout.version, {{"NAME", 'C', 8}, {"NOTES", 'M', 10}, {"_DBASELOCK", 'C', 4}},
                              layout.block);
    // The memo's 605 bytes do not fit one block of 512, so reading it has to cross a block
    // boundary in all three layouts.
    maker.Record({"Ann", maker.Memo(std::string(600, 'a') + "\r\nend"), "\1\2"});
    maker.Record({"Bob", maker.Memo("second")}, '*');
    maker.Record({"Cid", maker.Memo("third")});
    const std::string table = maker.Table();
    const std::string memo = maker.Memo_File();
    // The table damaged with its memo file whole, then the memo file damaged.
    for (int part = 0; part < 2; ++part) {
      // Only one of the two files is damaged at a time, so a sound table leads into a broken memo
      // file and the other way round.
      for (const std::string& bytes : Damaged(part == 0 ? table : memo, 23 + static_cast<unsigned>(n))) {
        Expect_Survives(
            [&] {
              Write("T.DBF", part == 0 ? bytes : table);
              Write(layout.memo_file, part == 0 ? memo : bytes);
              DBaseTable walk;
              if (walk.Open("T.DBF", rule_flag::kIdent, "NAME") == 0) {
                while (walk.Read_Next_Record(true))
                  for (int view = 0; view <= walk.Memo_Count(); ++view) walk.Record_Time_Stamp(view);
              }
              // The documents are opened by name even if the walk above found nothing: two memos,
              // then the first record whole with its memo inside.
              for (const auto& [name, flags] : {std::pair<const char*, std::uint16_t>{"T.DBF 000001 NOTES", 0},
                                                {"T.DBF 000003 NOTES", 0}, {"T.DBF 000001", rule_flag::kFullRec}}) {
                reader_ = ReaderState();
                reader_.format = format::kDbase;
                reader_.flags = flags;
                if (Open_Document_Reader(reader_, name) == 0) Characters();
                Close_Document_Reader(reader_);
              }
            },
            "dbase " + std::to_string(n++));
      }
    }
  }
}

TEST_F(DamagedInputTest, HelpFilePages) {
  ASSERT_TRUE(testing::Compile_Help_File("SRC"));
  std::ifstream in("SRC/X.CHM", std::ios::binary);
  const std::string help((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Guards against a help file that was not built or not read, which would leave nothing worth
  // damaging.
  ASSERT_GT(help.size(), 1000u);
  int n = 0;
  for (const std::string& bytes : Damaged(help, 145)) {
    Expect_Survives(
        [&] {
          Write("D.CHM", bytes);
          std::vector<std::string> pages;
          List_CHM_Pages("D.CHM", pages);
          for (const std::string& page : pages) {
            std::int32_t time = 0, size = 0;
            Get_CHM_Page_Info(page, time, size);
          }
          // These names do not depend on the listing, so the page reader is tried even when the
          // damaged directory lists no page.
          for (const char* name : {"D.CHM (html/a.htm)", "D.CHM (html/c.html)"}) {
            reader_ = ReaderState();
            reader_.format = format::kHtml;
            if (Open_Document_Reader(reader_, name) == 0) Characters();
            Close_Document_Reader(reader_);
          }
        },
        "chm " + std::to_string(n++));
  }
}

TEST_F(DamagedInputTest, Drawings) {
  int n = 0;
  for (const bool ac1015 : {false, true}) {
    testing::DwgMaker maker(ac1015 ? "AC1015" : "AC1014");
    auto text = testing::Dwg_Entity(ac1015, 1);
    // The text carries AutoCAD's codes for special characters: %%d is the degree sign and \U+00E9
    // is é.
    maker.Object(testing::Dwg_Text_Fields(text, ac1015, "plain text %%d \\U+00E9").Bytes());
    auto attribute = testing::Dwg_Entity(ac1015, 3);
    testing::Dwg_Text_Fields(attribute, ac1015, "value").BS(0).BS(0).BS(0).T("TAG").BS(1).RC(0).T("prompt");
    maker.Object(attribute.Bytes());
    auto mtext = testing::Dwg_Entity(ac1015, 44);
    for (int i = 0; i < 11; ++i) mtext.BD(1.5);
    // The MTEXT string has inline codes of its own: \A1; sets the alignment, \P starts a new
    // paragraph and \M+18140 is a multibyte character, a code page digit followed by the two bytes
    // 81 40.
    maker.Object(mtext.BS(1).BS(1).BD(0).BD(0).T("\\A1;one\\Ptwo \\M+18140").Bytes());
    for (const std::string& bytes : Damaged(maker.File(2), 146 + static_cast<unsigned>(n))) {
      Expect_Survives(
          [&] {
            if (Open(bytes, 55, 0, "D.DWG") == 0) Characters();
          },
          "dwg " + std::to_string(n++));
    }
  }
}

TEST_F(DamagedInputTest, WordPerfectDocuments) {
  testing::Wp6Maker six;
  const std::uint16_t note = six.Text_Packet("note\x80text\xCF");
  // This packet holds the number of the note's packet, so the note must be added first. The 0xD6
  // code below names the note directly, while 0xD7 names this packet and reaches the note in a
  // second step.
  const std::uint16_t chain = six.Packet(27, testing::Wp16(0) + testing::Wp16(note));
  six.Summary({{5, "", "Author Name"}, {17, "Name", "Title"}});
  // The last literal is split because the e of end is a hex digit and would be read as part of the
  // escape before it.
  const std::string wp6 = six.Document("Text\x80" + testing::Wp6Maker::Carrying_Code(0xD6, 0, note) + "more" +
                                       testing::Wp6Maker::Carrying_Code(0xD7, 0, chain) + "\xF2\x0C\xF2" "end");
  // A header (0xDA subgroup 4) carries "text" after two bytes of its own.
  const std::string header = std::string(115, '\0') + "\x02\0ab"s + std::string(10, '\0') + "\x03\0text"s;
  const std::string wp5 = testing::Wp5_Document("Text" + testing::Wp5_Note("note") + "\xC3\x0C\xC3" "more" +
                                                testing::Wp5_Code(0xDA, 4, header));
  const std::string wp42 = "Text\xC0xxxxx\xE1\x41\xE1\xD1 var \xD1\x9D" "b";
  // Set before the first fork, so every child inherits the settings and the summary is in play as
  // well as the text.
  Config().summary_indexing = true;
  Config().meta_titles = true;
  int n = 0;
  for (const auto& [fixture, format] : {std::pair<std::string, std::uint8_t>{wp6, 6}, {wp5, 6}, {wp42, 10}}) {
    for (const std::string& bytes : Damaged(fixture, 131 + static_cast<unsigned>(n))) {
      Expect_Survives(
          [&] {
            if (Open(bytes, format, 0, "D.WPD") == 0) Characters();
          },
          "wordperfect " + std::to_string(n++));
    }
  }
}

TEST_F(DamagedInputTest, OlderWordProcessors) {
  using testing::Ebcdic;
  using testing::Text_Field;
  const std::string ebcdic = Ebcdic("text") + "\xCA\x0D\x2B\xD1\x05\x01\x02\x03\x04" + Ebcdic("more") + "\x06";
  // The number beside each fixture is the format it is opened as.
  Expect_Fixtures_Survive({
      {ebcdic, 19},
      {testing::Dca_Document(Text_Field(ebcdic) + testing::Field(0xD6A5, "xx") + Text_Field(ebcdic)), 7},
      {testing::DisplayWrite_File({Text_Field(ebcdic), Text_Field(std::string(700, '\xC1')), Text_Field(ebcdic)}, 2),
       15},
      {testing::Dos_Word_Document("Line one\r\nLine\x0Btwo\xC4"), 5},
      {testing::Works_Document("Works text\r\n"), 34},
      {"xy\xAE" "cmd\xAF" "text\xFF" "abc~d\r", 11},
      {testing::ProWrite_Document("two  blanks\x07\x05xyz\xC1\x80\x01" "a\x02" "b"), 9},
      {".dot\r\nword\x1F\r\nstar\x1Bxy\x1D\x05\x00" "abcde text\x8D\x8A" "end", 3},
      {"Para\x0A\x7F\x14\x7Ftext\x7Flong code\x7F" "end\x7F\x01\x7F", 13},
      {testing::MultiMate_File({"one\x04" "two\xB3" "x\xAE" "y" + std::string(600, 'm'), "page\xE6" "abc"}), 4},
      {testing::Wang_Plus_File({"Wang\x88\x86" "run\x83" "x", "more\xA0text"}), 27},
  });
}

TEST_F(DamagedInputTest, FrameAndMarkedWordProcessors) {
  // Literals with the s suffix contain zero bytes. Without the suffix the string would end at the
  // first of them and the rest of the fixture would be lost.
  Expect_Fixtures_Survive({
      {testing::Wang_File({"Wang\x86run\x83" + std::string(1200, 'w'), "page two"}), 16},
      {testing::Framework_File({testing::Framework_Frame(4, "Outline"),
                                testing::Framework_Frame(0, "Text\0\x81\x01\0line\0\x0C\0\rend"s),
                                testing::Framework_Frame(0, std::string(32, 'j') + "moved", "\0\0\0\0\x02\0"s)}),
       18},
      {"*R2\r\nTtext\x12\x01\0b\x13" "1(\r\nTnote\0hid\x13)x\x1D\x01Z\x10xy\0\r\nTend\0"s, 14},
      {testing::Open_Access_Document("Hi\x01" "abcdX\x1Fthere\x1E\0line\rpara\xFF\x85z"s), 22},
      {"Title\n.dot\n@@ ctl\nmail a@b\n\n\x89tab\x8A" "end", 37},
      {testing::QA_Document("Hello\xFF\x01World\xFF\x80" "bold\xFF\x90x"), 24},
      {testing::Mass11_Document(testing::Mass11_Record(3, "Hello") + testing::Mass11_Record(4, "") +
                                testing::Mass11_Record(6, "\x85\x04 TxP\x83 plain \x89\x04\xAA" "C ok")),
       29},
      {"[ver]\r\n\t4\r\n\r\n[edoc]\r\n@Body@Text\r\n\r\n<+!>b<-!> <<<\\a> <:F note>after>x", 30},
  });
}

TEST_F(DamagedInputTest, OfficeDocumentsAndMail) {
  Expect_Fixtures_Survive({
      {testing::Office_Fixture_Bytes("MEMO.DOC"), 25},
      {testing::Office_Fixture_Bytes("MEMO.RTF"), 20},
      {testing::Office_Fixture_Bytes("LEDGER.XLS"), 52},
      {testing::With_Attachments(), 64},
  });
}

// Each damaged archive listed, previewed and every listed member extracted.
TEST_F(DamagedInputTest, ArchivesOfEveryMethod) {
  // The lines repeat but their numbers vary, so the compressing methods get both long matches and
  // fresh literals to encode.
  std::string text;
  for (int i = 0; text.size() < 3000; ++i) text += "member line " + std::to_string(i * 37 % 101) + "\r\n";
  // The third value is the ZIP method: 0 stored, 1 shrunk, 6 imploded, 8 deflated. For imploding,
  // flag value 0 means a 4K window and two trees, and 6 sets bits 1 and 2 for an 8K window and
  // three trees.
  const std::string archive = testing::Make_Zip({{"s.txt", text, 0}, {"h.txt", text, 1}, {"i4.txt", text, 6, 0},
                                                 {"i8.txt", text, 6, 6}, {"d.txt", text, 8}});
  int n = 0;
  for (const std::string& bytes : Damaged(archive, 140)) {
    Expect_Survives(
        [&] {
          Write("D.ZIP", bytes);
          std::vector<std::string> members;
          std::string member;
          std::int32_t size = 0, date_time = 0;
          Open_Archive_Directory("D.ZIP");
          while (members.size() < 20 && Next_Archive_Member(member, size, date_time)) members.push_back(member);
          Close_Archive_Directory();
          // Opened again so that the previews start from the first member. Both loops stop after
          // 20 members, as a damaged archive may seem to hold far more than the five put in.
          Open_Archive_Directory("D.ZIP");
          std::vector<std::uint8_t> content;
          for (int i = 0; i < 20 && Preview_Archive_Member(member, size, date_time, content); ++i) {
          }
          Close_Archive_Directory();
          // Extraction looks each member up by its name in upper case, and every member goes to
          // the same output file.
          for (const std::string& m : members) Extract_Named_Archive_Member("D.ZIP (" + Upper_Case_String(m) + ")", "W.OUT");
        },
        "zip " + std::to_string(n++));
  }
}

}  // namespace
}  // namespace brev::engine
