// A document of each reader here read to its middle, another document
// opened in a second slot, and the first resumed: the rest reads as when the
// document is read without a break.
#include <gtest/gtest.h>

#include <string>

#include "chm_maker.h"
#include "dbase_maker.h"
#include "dwg_maker.h"
#include "legacy_maker.h"
#include "wordperfect_maker.h"
#include "engine/readers/frame/document_slots.h"
#include "reader_test_support.h"

namespace brev::engine {
namespace {

using testing::ReaderFixture;
using namespace std::string_literals;

// Reads documents through the slot that is current, so that one can be left half read while
// another is in use.
class ReaderResumeTest : public ReaderFixture {
 protected:
  // Takes the current character before advancing, so it can continue a reader stopped anywhere
  // without losing or repeating a character.
  static std::string Read_Rest(ReaderState& r) {
    std::string out;
    while (r.current != rc::kEnd) {
      out.push_back(static_cast<char>(r.current));
      Read_Reader_Character(r);
    }
    return out;
  }
  // Works on whatever slot was taken or switched to last; format, flags and rule are set first
  // because the open depends on them.
  static bool Open_In_Current_Slot(const std::string& name, std::uint8_t format, const std::string& rule,
                                   std::uint16_t flags = 0) {
    Reader().format = format;
    Reader().flags = flags;
    Reader().ident_field = rule;
    return Open_Document_Reader(Reader(), name) == 0;
  }
};

// Writes one document for each case, then runs every case twice: once straight through for
// reference, and once with the break in the middle.
TEST_F(ReaderResumeTest, SwitchingSlotsMidDocument) {
  std::string tag = "TAG";
  for (const char* field : {"Midnight Train Coming Home", "The Long Road Players", "Songs", "1999", "note"}) {
    std::string f = field;
    // The MP3 tag has fixed field widths. The lengths before each field are 3, 33, 63, 93 and 97,
    // so only the year, at 93, gets 4 bytes and the others 30; with the genre byte added below the
    // tag comes to 128.
    f.resize(tag.size() == 93 ? 4 : 30, '\0');
    tag += f;
  }
  tag.push_back('\x11');
  Write("SONG.MP3", std::string(300, '\x55') + tag);
  // The opening <lib> takes 5 characters, so the book element starts at offset 5, the number used
  // in the case "BOOKS.XML (5)".
  Write("BOOKS.XML",
        "<lib><book id=\"1\"><title>One</title><p>first text of the book</p><p>more text</p></book></lib>");
  testing::DBaseMaker staff(0x83, {{"NAME", 'C', 10}, {"NOTES", 'M', 10}});
  // The memo is added while the record is built, and both files are written only afterwards, so
  // that the table and its memo file agree.
  staff.Record({"Alice", staff.Memo("a memo of several words\r\nover two lines")});
  Write("STAFF.DBF", staff.Table());
  Write("STAFF.DBT", staff.Memo_File());
  ASSERT_TRUE(testing::Compile_Help_File("HELP"));
  testing::DwgMaker drawing("AC1015");
  for (const char* words : {"north wall", "south gate", "east tower"}) {
    auto text = testing::Dwg_Entity(true, 1);
    drawing.Object(testing::Dwg_Text_Fields(text, true, words).Bytes());
  }
  Write("PLAN.DWG", drawing.File());
  testing::Wp6Maker six;
  // The packet has to be added before the document is built, because the code in the text refers
  // to it by the number returned here. Literals are split after \x80 where the next letter would
  // be read as another hex digit.
  const std::uint16_t note = six.Text_Packet("a\x80note\x80in\x80" "brackets");
  Write("SIX.WPD", six.Document("Words\x80" "before" + testing::Wp6Maker::Carrying_Code(0xD6, 0, note) +
                                "\x80" "and\x80" "after\x80the\x80note"));
  // The 520 letters put the middle of the text inside one long run, so the break comes far from
  // the start and end of the document.
  Write("DW.DOC", testing::DisplayWrite_File({testing::Text_Field(testing::Ebcdic("block file words") + "\x06"),
                                              testing::Text_Field(testing::Ebcdic(std::string(520, 'w') + " end"))}));
  // The s suffix keeps the zero byte in the text; a plain literal would be cut there.
  Write("PRO.DOC", testing::ProWrite_Document("pro  write\x01text\x00of\x07\x04xxsome words"s));
  Write("STAR.WS", ".he header\r\nWord\x1F\r\nStar text with \x1B" "bx soft\x8D\x8Alines and more words\r\n");
  Write("MM.DOC", testing::MultiMate_File({"first page words" + std::string(520, 'm'), "second page words"}));
  Write("WANG.DOC", testing::Wang_File({"first page of wang words" + std::string(1000, 'v') + " end", "page two"}));
  Write("FW.FW3", testing::Framework_File({testing::Framework_Frame(4, "Outline heading"),
                                           testing::Framework_Frame(0, "framework text\0\x81\0more words"s),
                                           testing::Framework_Frame(0, "second frame words")}));
  Write("MS.MSS", "*R2\r\nTmanuscript text\x13" "1(\r\nTnote words\0hid\x13)after\0\r\nTlast line words\0"s);
  Write("UNI.TXT", "Uniplex text\n.dot line\nmore a@b words\n\nnew paragraph words\n");
  Write("AMI.SAM", "[ver]\r\n\t4\r\n\r\n[edoc]\r\n@Body@Ami Pro words\r\n\r\n<:F note words>after the note");
  Write("QA.DOC", testing::QA_Document("Q and A words\xFF\x01next paragraph\xFF\x80 of text"));
  Write("MASS.DOC", testing::Mass11_Document(testing::Mass11_Record(3, "mass eleven words") + testing::Mass11_Record(4, "") +
                                             testing::Mass11_Record(6, "\x85\x04 T\x83more text words")));
  Write("OA.DOC", testing::Open_Access_Document("open access\x1Fwords\rnext\x01xxxx paragraph words"));
  Write("FIVE.WP", testing::Wp5_Document("Five words" + testing::Wp5_Note("carried note text") + " and more words"));
  struct Case {
    const char* name;
    std::uint8_t format;
    const char* rule;
    std::uint16_t flags;
  } cases[] = {{"SONG.MP3", 60, "", 0},
               {"BOOKS.XML (5)", 62, "1", 0},
               {"BOOKS.XML", 62, "0", 0},
               {"STAFF.DBF 000001 NOTES", 23, "", 0},
               {"STAFF.DBF 000001", 23, "", rule_flag::kFullRec},
               {"HELP\\X.CHM (html/a.htm)", 49, "", 0},
               {"PLAN.DWG", 55, "", 0},
               {"SIX.WPD", 6, "", 0},
               {"FIVE.WP", 6, "", 0},
               {"DW.DOC", 15, "", 0},
               {"PRO.DOC", 9, "", 0},
               {"STAR.WS", 3, "", 0},
               {"MM.DOC", 4, "", 0},
               {"WANG.DOC", 16, "", 0},
               {"FW.FW3", 18, "", 0},
               {"MS.MSS", 14, "", 0},
               {"UNI.TXT", 37, "", 0},
               {"AMI.SAM", 30, "", 0},
               {"QA.DOC", 24, "", 0},
               {"MASS.DOC", 29, "", 0},
               {"OA.DOC", 22, "", 0}};
  // The slots are set up and freed within each pass, so no case starts with a document left by the
  // one before.
  for (const Case& c : cases) {
    reader_ = ReaderState();
    reader_.format = c.format;
    reader_.flags = c.flags;
    reader_.ident_field = c.rule;
    ASSERT_EQ(Open_Document_Reader(reader_, c.name), 0) << c.name;
    const std::string whole = Read_Rest(reader_);
    Close_Document_Reader(reader_);
    // More than 20 characters ensures that at least 10 are read before the break.
    ASSERT_GT(whole.size(), 20u) << c.name;

    Init_Document_Slots();
    const int a = Take_Document_Slot(1);
    ASSERT_TRUE(Open_In_Current_Slot(c.name, c.format, c.rule, c.flags));
    std::string first;
    // Stops with the first unread character in current, where Read_Rest picks it up: of 21
    // characters, 10 are taken here and 11 after the switch.
    while (first.size() < whole.size() / 2) {
      first.push_back(static_cast<char>(Reader().current));
      Read_Reader_Character(Reader());
    }
    const int b = Take_Document_Slot(2);
    ASSERT_TRUE(Open_In_Current_Slot("SONG.MP3", 60, ""));
    // The second document is read to its end, so that anything the readers share has been used by
    // another document before the first resumes.
    Read_Rest(Reader());
    Switch_Document_Slot(a);
    EXPECT_EQ(first + Read_Rest(Reader()), whole) << c.name;
    // Each reader is closed while its own slot is current, and the slots are released only when
    // both are closed.
    Close_Document_Reader(Reader());
    Switch_Document_Slot(b);
    Close_Document_Reader(Reader());
    Release_Document_Slot(a);
    Release_Document_Slot(b);
    Free_Base_Document_Context();
  }
}

}  // namespace
}  // namespace brev::engine
