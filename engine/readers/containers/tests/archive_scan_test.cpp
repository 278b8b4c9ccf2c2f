// Members of ZIP archives found by the indexing scanner: listed and indexed
// as documents of their own, then found and opened like any document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "../../../query/indexing/tests/indexing_test_support.h"
#include "engine/api/browse_exports.h"
#include "engine/query/find/find.h"
#include "engine/query/find/find_state.h"
#include "engine/query/find/found_documents.h"
#include "engine/readers/containers/archive_file.h"
#include "engine/readers/frame/document_slots.h"
#include "mail_maker.h"
#include "test_bytes.h"
#include "testsupport/files.h"
#include "word_maker.h"

namespace brev::engine {
namespace {

using testing::Make_Zip;
using testing::Member;

// Runs the indexer over generated archives: the archives go into DOCS and the rules into
// IDX/TARQ.CFG, then Command builds or updates the index, and the tests check its catalogue and
// postings.
class ArchiveScanTest : public testing::IndexingFixture {
 protected:
  // Only the rule word differs between callers, so the tests show what becomes of the same four
  // members under AUTO and under a fixed format. code.bin holds 607 bytes; the explicit length 7
  // keeps its zero byte, at which a plain literal would end after 5.
  void Index_Pack(const std::string& rule) {
    Write("DOCS/PACK.ZIP", Make_Zip({Member{"notes/a.txt", "zebra notes here\n"},
                                     Member{"b.txt", "another zebra\n", 0},
                                     Member{"empty/", "", 0},
                                     Member{"code.bin", std::string("\x01\x02\x03\xFE\xFF\x00\x10", 7) + std::string(600, '\x07')}}));
    Write("IDX/TARQ.CFG", "VERSION 6\r\nFORMATS ASCII ZIP\r\nUNDER D:\\\r\n" + rule + " DOCS\\*.ZIP\r\n");
    Command("CREATE");
    ASSERT_EQ(Message_Area_Text(), "");
    OpenForReading();
  }

  // The index opened as a host opens it, `word` found in one document and
  // that document opened: its first line ("" when any step fails).
  std::string First_Line_Found(const std::string& word) {
    // The index left open for reading is closed before it is opened the way a host does it, so
    // tests ask Indexed and Postings before calling this. Nothing returns early: when the find
    // gives no document or several, `first` stays empty and the clean-up below still runs.
    Close_Database_Files();
    Init_Document_Slots();
    Open_Database_Worker("D:\\IDX", false);
    Perform_Find_Query(word);
    std::string first;
    if (Found_Document_Count() == 1) {
      std::int32_t lines = 0;
      std::int16_t format = 0;
      char name[256] = {}, buffer[256] = {}, line[256] = {};
      const std::int16_t handle = Open_Document(1, 0, &lines, &format, name, buffer);
      if (handle >= 2) {
        Get_Document_Line(handle, 1, line, buffer);
        first = line;
        Close_Document(handle, buffer);
      }
    }
    Find() = FindState{};
    Close_Database_Worker();
    Free_Base_Document_Context();
    return first;
  }

  // Catalogue name -> format.
  std::map<std::string, int> Indexed() {
    // Record numbers start at 1, and records without a name are passed over. The map folds records
    // of equal name into one entry, so its size counts distinct names.
    std::map<std::string, int> out;
    IndexStore& store = *Database().store;
    for (std::int32_t n = 1; n <= store.catalogue.Record_Count(); ++n) {
      TDocumentRecord record{};
      store.catalogue.Read(n, record);
      if (!Record_Name(record).empty()) out[Record_Name(record)] = record.format;
    }
    return out;
  }
};

TEST_F(ArchiveScanTest, AnAutomaticRuleListsTheMembersWhoseContentIsRecognised) {
  Index_Pack("AUTO");
  const std::map<std::string, int> indexed = Indexed();
  EXPECT_EQ(indexed.count("D:\\DOCS\\PACK.ZIP (NOTES\\A.TXT)"), 1u);
  EXPECT_EQ(indexed.count("D:\\DOCS\\PACK.ZIP (B.TXT)"), 1u);
  EXPECT_EQ(indexed.count("D:\\DOCS\\PACK.ZIP (EMPTY\\)"), 0u) << "a folder is no document";
  EXPECT_EQ(indexed.count("D:\\DOCS\\PACK.ZIP"), 0u) << "the archive itself is listed through its members";
  // zebra stands once in a.txt and once in b.txt, hence two postings. The search below uses
  // "notes" instead, which only the text of a.txt contains, because First_Line_Found needs exactly
  // one hit.
  ASSERT_EQ(Postings("ZEBRA").size(), 2u) << "the members' words are indexed";

  // Found and opened like any document.
  const std::string line = First_Line_Found("notes");
  EXPECT_NE(line.find("notes"), std::string::npos) << line;
}

// The scan runs in the index folder, which others may share: a member's
// content is told in memory, a compound file's whole, and nothing of it is
// written there. A file another member put at the name the preview once took
// stays as it was.
TEST_F(ArchiveScanTest, AMembersContentIsToldInMemoryAndNeverWrittenToTheIndexFolder) {
  const std::string word_text = "Quayside tenders, sealed; opened at noon.\x0D";
  const testing::WordStreams word =
      testing::Make_Word(0xA5EC, {{word_text, false}}, static_cast<std::uint32_t>(word_text.size()), 418, 2, false);
  const std::string plain = "Private berth fees, agreed: see the ledger.\n";
  // The name report.dat does not suggest a Word document, so the kWinWord expected below has to
  // come from the content.
  Write("DOCS/PACK.ZIP", Make_Zip({Member{"report.dat", testing::Compound(word)}, Member{"fees.txt", plain},
                                   Member{"code.bin", std::string("\x01\x02\x03\xFE\xFF\x00\x10", 7) +
                                                          std::string(600, '\x07')}}));
  Write("IDX/TARQ.$5$", "planted");
  Write("IDX/TARQ.CFG", "VERSION 6\r\nFORMATS ASCII WINWORD ZIP\r\nUNDER D:\\\r\nAUTO DOCS\\*.ZIP\r\n");
  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  OpenForReading();
  const std::map<std::string, int> indexed = Indexed();
  // The whole map is compared, so code.bin, whose content is not recognised, must be absent as
  // well.
  EXPECT_EQ(indexed, (std::map<std::string, int>{{"D:\\DOCS\\PACK.ZIP (REPORT.DAT)", format::kWinWord},
                                                 {"D:\\DOCS\\PACK.ZIP (FEES.TXT)", format::kAscii}}));
  EXPECT_EQ(Postings("QUAYSIDE").size(), 1u);
  EXPECT_EQ(brev::testsupport::ReadFileBytes(root_ / "IDX" / "TARQ.$5$"), "planted");
  // The index's own files hold the members' titles, as of any document.
  for (const auto& file : std::filesystem::directory_iterator(root_ / "IDX")) {
    // rfind at position 0 is a prefix test; it passes over the index's own TARQ.IX files. The
    // others, the planted one included, are searched for the first twenty characters of each text,
    // such as "Private berth fees, ".
    if (file.path().filename().string().rfind("TARQ.IX", 0) == 0) continue;
    const std::string bytes = brev::testsupport::ReadFileBytes(file.path());
    EXPECT_EQ(bytes.find(plain.substr(0, 20)), std::string::npos) << file.path();
    EXPECT_EQ(bytes.find(word_text.substr(0, 20)), std::string::npos) << file.path();
  }
}

// A named format is not checked against the content: code.bin is listed with format 2 just like
// the text members. A total of three entries leaves no room for the folder empty/ or for the
// archive itself.
TEST_F(ArchiveScanTest, AFixedFormatListsEveryMemberWithThatFormat) {
  Index_Pack("ASCII");
  const std::map<std::string, int> indexed = Indexed();
  for (const char* member : {"NOTES\\A.TXT", "B.TXT", "CODE.BIN"}) {
    const std::string name = std::string("D:\\DOCS\\PACK.ZIP (") + member + ")";
    ASSERT_EQ(indexed.count(name), 1u) << name;
    EXPECT_EQ(indexed.at(name), 2) << name;
  }
  EXPECT_EQ(indexed.size(), 3u);
}

// Scrambled archives read under the index's scrambling number; plain ZIP
// archives beside them still read, an .ENC archive that is not scrambled
// or is cut short lists nothing.
TEST_F(ArchiveScanTest, ScrambledArchivesReadUnderTheIndexScramblingNumber) {
  constexpr std::uint16_t kNumber = 300;
  Write("IDX/TARQ.CFG", "VERSION 6\r\nFORMATS ASCII ZIP\r\nUNDER D:\\\r\nAUTO DOCS\\*.ENC\r\nAUTO DOCS\\*.ZIP\r\n");
  // CREATE runs before the archives are written because the scrambling number must be in the index
  // header by the time a scrambled archive is scanned, which the later UPDATE does.
  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  {
    // The inner block closes the stream, and so flushes it, before UPDATE needs the header.
    // Opening for both in and out keeps the file's existing content, which out alone would
    // truncate.
    std::fstream header(root_ / "IDX" / "TARQ.IXB", std::ios::in | std::ios::out | std::ios::binary);
    header.seekp(353);
    header << testing::Le16(kNumber);
  }
  const std::string plain = Make_Zip({Member{"notes/a.txt", "zebra scrambled notes\n"}, Member{"b.txt", "plain zebra\n", 0}});
  std::string scrambled = plain;
  Scramble_Archive_Bytes(reinterpret_cast<std::uint8_t*>(scrambled.data()), scrambled.size(), 0, kNumber);
  // Guards the test itself: PACK.ENC must really differ from RAW.ENC, from its first four bytes
  // on.
  ASSERT_NE(scrambled.substr(0, 4), plain.substr(0, 4));
  Write("DOCS/PACK.ENC", scrambled);
  Write("DOCS/RAW.ENC", plain);
  // A ZIP end record without a comment takes 22 bytes, so dropping 30 removes it and reaches into
  // the directory in front of it.
  Write("DOCS/CUT.ENC", scrambled.substr(0, scrambled.size() - 30));
  Write("DOCS/PLAIN.ZIP", Make_Zip({Member{"c.txt", "zebra in a plain archive\n"}}));
  Command("UPDATE");
  ASSERT_EQ(Message_Area_Text(), "");
  OpenForReading();
  std::set<std::string> members;
  // Members are told by the bracket that closes their names. Calling back() is valid because
  // Indexed leaves out empty names.
  for (const auto& [name, format] : Indexed())
    if (name.back() == ')') members.insert(name);
  EXPECT_EQ(members, (std::set<std::string>{"D:\\DOCS\\PACK.ENC (NOTES\\A.TXT)", "D:\\DOCS\\PACK.ENC (B.TXT)",
                                            "D:\\DOCS\\PLAIN.ZIP (C.TXT)"}));
  // Two come from PACK.ENC and one from PLAIN.ZIP; RAW.ENC holds the same words but adds none.
  EXPECT_EQ(Postings("ZEBRA").size(), 3u);

  // "scrambled" occurs in one indexed member only. Getting its line back in plain text shows that
  // the archive is unscrambled when a document is opened, not just while it is indexed.
  const std::string line = First_Line_Found("scrambled");
  EXPECT_NE(line.find("zebra"), std::string::npos) << line;
  EXPECT_NE(line.find("notes"), std::string::npos) << line;
}

TEST_F(ArchiveScanTest, AMailFileIsListedWithItsAttachmentsAndTheirMembers) {
  Write("DOCS/NOTE.EML", testing::With_Attachments());
  Write("IDX/TARQ.CFG", "VERSION 6\r\nFORMATS ASCII ZIP EML\r\nUNDER D:\\\r\nAUTO DOCS\\*.EML\r\n");
  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  OpenForReading();
  const std::map<std::string, int> indexed = Indexed();
  ASSERT_EQ(indexed.count("D:\\DOCS\\NOTE.EML"), 1u);
  EXPECT_EQ(indexed.at("D:\\DOCS\\NOTE.EML"), 64);
  EXPECT_EQ(indexed.count("D:\\DOCS\\NOTE.EML (plan.txt)   [0]"), 1u);
  bool member = false;
  // The start and the end of the name are looked for separately, which leaves the spacing between
  // them open.
  for (const auto& [name, format] : indexed)
    member = member || (name.rfind("D:\\DOCS\\NOTE.EML (pack.zip)", 0) == 0 && name.find("[1] (A.TXT)") != std::string::npos);
  EXPECT_TRUE(member) << "the zip attachment's member";
  // The mail, plan.txt and the archive's member make three, so the attached archive has no entry
  // of its own.
  EXPECT_EQ(indexed.size(), 3u);
  EXPECT_EQ(Postings("ZEBRA").size(), 1u) << "the member inside the attachment is indexed";
  EXPECT_EQ(Postings("ITSELF").size(), 1u);
  EXPECT_EQ(Postings("BYE").size(), 1u) << "the message's own body";
}

}  // namespace
}  // namespace brev::engine
