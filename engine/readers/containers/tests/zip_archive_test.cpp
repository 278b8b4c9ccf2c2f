/*
 * Checks the reading of ZIP archives from the directory down to single members: listing,
 * previewing, extracting, and opening a member as a document. Archives come from Make_Zip, are
 * written to disk under short names and then read back, so that results and extracted bytes can be
 * compared with what went in. The tests share the engine's State(), whose open directory and abort
 * flag the fixture resets after each of its tests. The last test stands apart and pins the byte
 * scrambling of stored archives.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/frame/host_path.h"
#include "engine/readers/containers/archive_file.h"
#include "engine/readers/containers/zip_archive.h"
#include "engine/frame/index_config.h"
#include "engine/readers/frame/format_detection.h"
#include "engine/readers/frame/format_tables.h"
#include "compound_file_maker.h"
#include "reader_test_support.h"
#include "test_bytes.h"
#include "testsupport/outside_needs.h"
#include "zip_maker.h"

namespace brev::engine {
namespace {

using testing::kDosTime;
using testing::Le32;
using testing::Make_Zip;
using testing::Member;
using testing::ReaderFixture;

// Reads in binary mode so that line ends stay as extracted. A file that cannot be opened gives an
// empty string, just as an empty file does.
std::string Contents(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// An imploded member (flags 2: 8 KB, 4: literal tree) with `cut` compressed
// bytes left out or its header's size changed.
Member Imploded(const std::string& data, unsigned flags, std::size_t cut, std::int64_t size_change = 0) {
  Member m{"a", data, 6, flags};
  m.cut = cut;
  m.header_size_change = size_change;
  return m;
}

// A 4 KB imploded member of two bytes whose compressed bytes are given.
Member Imploded_Bytes(const std::string& packed) {
  // The data "xx" only supplies the size 2 and the CRC for the headers; the given bytes take the
  // place of the encoder's output. Flags 0 mean raw literals, so the bytes start with the length
  // tree, followed by the distance tree.
  Member m{"a", "xx", 6, 0};
  m.packed = packed;
  return m;
}

class ZipArchiveTest : public ReaderFixture {
 protected:
  // A failed ASSERT leaves a test before its own closing calls, so the directory is closed and the
  // abort flag cleared here as well.
  void TearDown() override {
    Close_Archive_Directory();
    State().abort_flag = 0;
    ReaderFixture::TearDown();
  }
  // Extracts the first member the way a directory walk would: the local header's offset and the
  // expected size both come from the directory entry. A failed search returns its own result, and
  // nothing is extracted.
  std::int32_t Unzip_First(const std::string& archive, const std::string& output) {
    ZipDirectoryCursor cursor;
    const std::int32_t found = Find_First_Zip_Entry(archive, cursor);
    if (found != zip_result::kOk) return found;
    return Unzip_Member(archive, output, cursor.local_header_offset, cursor.uncompressed_size);
  }
};

TEST_F(ZipArchiveTest, DirectoryEntriesInOrder) {
  const std::string long_name(300, 'n');
  Write("PACK.ZIP", Make_Zip({{"docs/a.txt", "alpha", 0}, {"B.TXT", std::string(5000, 'b')}, {long_name, "x"}}));
  EXPECT_TRUE(Is_Archive_File("PACK.ZIP"));
  Open_Archive_Directory("PACK.ZIP");
  ASSERT_EQ(State().Part<ZipState>().open_status, 0);
  EXPECT_TRUE(Accept_Archive_Member());
  std::vector<std::string> names;
  std::string member;
  std::int32_t size = 0;
  std::int32_t date_time = 0;
  std::vector<std::int32_t> sizes;
  while (Next_Archive_Member(member, size, date_time)) {
    names.push_back(member);
    sizes.push_back(size);
    EXPECT_EQ(static_cast<unsigned>(date_time), kDosTime);
  }
  // Slashes in stored names come back as backslashes, and the name of 300 characters is cut to
  // 259.
  EXPECT_EQ(names, (std::vector<std::string>{"docs\\a.txt", "B.TXT", std::string(259, 'n')}));
  EXPECT_EQ(sizes, (std::vector<std::int32_t>{5, 5000, 1}));
  // Asking again after the end must still say that there is no member.
  EXPECT_FALSE(Next_Archive_Member(member, size, date_time));
}

// A compound member larger than the preview holds whole is told from its
// structure alone (FAT, directory, mini stream), gathered over decodings of
// the member, and told as its whole bytes are: by an element's name, and by
// a small stream's text (a message's class) that the mini stream holds.
TEST_F(ZipArchiveTest, ALargeCompoundMemberIsToldFromItsStructure) {
  Config().formats_set.set(format::kWinWord);
  Config().formats_set.set(format::kMessage);
  Load_Allowed_Formats();
  const std::string large(5 << 20, 'w');  // past what is held whole, within what the maker's FAT covers
  const struct {
    std::vector<testing::Compound_Node> elements;
    std::uint8_t format;
  } cases[] = {
      {{testing::Compound_Node::Stream("Data", "x"), testing::Compound_Node::Stream("WordDocument", large)},
       format::kWinWord},
      {{testing::Compound_Node::Stream("__substg1.0_1000001E", large),
        testing::Compound_Node::Stream("__substg1.0_001A001E", "IPM.Note")},
       format::kMessage},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> whole = testing::Make_Compound_File(c.elements);
    SCOPED_TRACE(whole.size());
    // The whole file has to be recognised first, or the comparison with the preview below would
    // prove nothing.
    ASSERT_EQ(Detect_Content_Format(whole, "", "whole"), c.format);
    Write("BIG.ZIP", Make_Zip({Member{"BIG.BIN", std::string(whole.begin(), whole.end())}}));
    Open_Archive_Directory("BIG.ZIP");
    std::string member;
    std::int32_t size = 0, date_time = 0;
    std::vector<std::uint8_t> content;
    ASSERT_TRUE(Preview_Archive_Member(member, size, date_time, content));
    // The limit is 262144 bytes, against a member of more than 5 MB.
    EXPECT_LT(content.size(), 256u << 10) << "the structure alone, never the member";
    EXPECT_EQ(Detect_Content_Format(content, "", "BIG.ZIP (BIG.BIN)"), c.format);
    // The next round writes BIG.ZIP anew, so the directory must not stay open on it.
    Close_Archive_Directory();
  }
}

TEST_F(ZipArchiveTest, DamagedOrForeignArchives) {
  ZipDirectoryCursor cursor;
  struct Case {
    std::string bytes;
    std::int32_t result;
  };
  // An end record of 22 bytes: the signature and 18 zero bytes, which give no entries and a
  // directory of size 0 at offset 0. Alone in the file it counts as a damaged directory; after 100
  // other bytes it counts as one without entries.
  const std::string end_only = Le32(0x06054B50) + std::string(18, '\0');
  std::string directory_after_end = Make_Zip({{"a", "a"}});
  // The last 6 bytes of the archive are the directory's 4-byte offset and the 2-byte comment
  // length, so this moves the directory far past the end of the file.
  directory_after_end.replace(directory_after_end.size() - 6, 4, Le32(0x7FFFFFF0));
  const std::vector<Case> cases = {
      {end_only, zip_result::kDamagedDirectory},
      {std::string(10000, 'x'), zip_result::kCannotOpenArchive},
      {"", zip_result::kCannotOpenArchive},
      {directory_after_end, zip_result::kDamagedDirectory},
      {std::string(100, '\0') + end_only, zip_result::kNoMoreEntries},
  };
  for (const Case& c : cases) {
    Write("BAD.ZIP", c.bytes);
    EXPECT_EQ(Find_First_Zip_Entry("BAD.ZIP", cursor), c.result) << c.bytes.size();
  }
  EXPECT_EQ(Find_First_Zip_Entry("MISSING.ZIP", cursor), zip_result::kCannotOpenArchive);
  // BAD.ZIP still holds the last case here. Its end record can be read, yet that does not make it
  // an archive for this check.
  EXPECT_FALSE(Is_Archive_File("BAD.ZIP"));
}

TEST_F(ZipArchiveTest, MethodsAndResults) {
  const std::string text = "The quick brown fox " + std::string(70000, 'q') + " end";
  // Varied words, so that a shrunk member widens its codes up to 13 bits.
  std::string words;
  // Unsigned arithmetic wraps by definition, so the words are the same on every run. The first
  // seed, 7, gives "w0" and a line end, since 7 >> 8 is 0 and 7 % 7 is 0.
  for (unsigned seed = 7; words.size() < 120000; seed = seed * 1103515245u + 12345u)
    words += "w" + std::to_string((seed >> 8) % 3000) + (seed % 7 == 0 ? "\r\n" : " ");
  // The result is the one expected from extraction. Shrunk and imploded members depend on the size
  // in the local header: with a descriptor that field is 0 and they are refused, while deflated
  // ones still extract. An imploded member whose header size is 50 too large runs out of input,
  // and one 50 too small stops early and fails its CRC.
  struct Case {
    const char* what;
    Member member;
    std::int32_t result;
  };
  // Member's fields are given in order: name, data, method, flags, descriptor, CRC change, listed
  // size, clear position; a listed size of -1 keeps the real one. In the tree bytes, 03 announces
  // four runs and F5 is 16 values of length 6, so four of them fill the code space with 64 values.
  // E5 as the last run gives only 15, hence 63, and F0 asks for 16 codes of one bit where two
  // exist.
  const std::vector<Case> cases = {
      {"stored", {"a", text, 0}, zip_result::kOk},
      {"deflated", {"a", text, 8}, zip_result::kOk},
      {"empty", {"a", "", 8}, zip_result::kOk},
      {"descriptor with signature", {"a", text, 8, 0, Member::kWithSignature}, zip_result::kOk},
      {"descriptor without signature", {"a", text, 8, 0, Member::kWithoutSignature}, zip_result::kOk},
      {"crc mismatch", {"a", text, 8, 0, Member::kNone, 1}, zip_result::kCrcMismatch},
      {"crc mismatch in a descriptor", {"a", text, 8, 0, Member::kWithSignature, 1}, zip_result::kCrcMismatch},
      {"more than the directory says", {"a", text, 8, 0, Member::kNone, 0, 100}, zip_result::kBadData},
      {"encrypted", {"a", text, 8, 1}, zip_result::kEncrypted},
      {"method 9", {"a", text, 9}, zip_result::kUnsupportedMethod},
      {"method 5", {"a", text, 5}, zip_result::kUnsupportedMethod},
      {"shrunk", {"a", text, 1}, zip_result::kOk},
      {"shrunk, codes widening to 13 bits", {"a", words, 1}, zip_result::kOk},
      {"shrunk with a partial clear", {"a", words, 1, 0, Member::kNone, 0, -1, 60000}, zip_result::kOk},
      {"shrunk, one byte", {"a", "x", 1}, zip_result::kOk},
      {"shrunk without its size in the header", {"a", text, 1, 0, Member::kWithSignature}, zip_result::kUnsupportedMethod},
      {"imploded, 4 KB, raw literals", {"a", words, 6, 0}, zip_result::kOk},
      {"imploded, 8 KB, raw literals", {"a", words, 6, 2}, zip_result::kOk},
      {"imploded, 4 KB, literal tree", {"a", words, 6, 4}, zip_result::kOk},
      {"imploded, 8 KB, literal tree, long matches", {"a", text, 6, 6}, zip_result::kOk},
      {"imploded, matching the zeros before the start", {"a", std::string(300, '\0') + "tail", 6, 2}, zip_result::kOk},
      {"imploded, one byte", {"a", "x", 6, 4}, zip_result::kOk},
      {"imploded, empty", {"a", "", 6, 0}, zip_result::kOk},
      {"imploded without its sizes in the header", {"a", words, 6, 4, Member::kWithSignature}, zip_result::kUnsupportedMethod},
      {"imploded, cut short", Imploded(words, 6, 40), zip_result::kReadFailed},
      {"imploded, header size too large", Imploded(words, 4, 0, 50), zip_result::kReadFailed},
      {"imploded, header size too small", Imploded(words, 4, 0, -50), zip_result::kCrcMismatch},
      // Trees as runs of (values - 1) << 4 | (length - 1) after a count of runs - 1.
      {"imploded, a tree of 63 values", Imploded_Bytes("\x03\xF5\xF5\xF5\xE5"), zip_result::kBadData},
      {"imploded, more codes than the bits hold", Imploded_Bytes("\x03\xF0\xF0\xF0\xF0"), zip_result::kBadData},
      {"imploded, cut inside a tree", Imploded_Bytes("\x03\xF5\xF5\xF5\xF5\x03\xF5"), zip_result::kReadFailed},
      // Distance codes of 7 bits fill half the code space; a code beginning with 1 is none.
      {"imploded, bits that begin no code",
       Imploded_Bytes("\x03\xF5\xF5\xF5\xF5\x03\xF6\xF6\xF6\xF6\x80\xFF"), zip_result::kBadData},
  };
  // In the last case the byte 80, read from its lowest bit, gives a 0 for a match, six 0 bits for
  // the low part of the distance, and then the 1 that begins no distance code.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("M.ZIP", Make_Zip({c.member}));
    // Without this, the output of an earlier case could pass for this one's.
    std::filesystem::remove("OUT.TXT");
    EXPECT_EQ(Unzip_First("M.ZIP", "OUT.TXT"), c.result);
    if (c.result == zip_result::kOk) {
      EXPECT_EQ(Contents("OUT.TXT"), c.member.data);
    } else {
      // An extraction that fails must not leave a partial file behind.
      EXPECT_FALSE(std::filesystem::exists("OUT.TXT"));
    }
  }
  // Damaged deflated, shrunk or imploded data leaves no file either.
  for (const unsigned method : {8u, 1u, 6u}) {
    std::string damaged = Make_Zip({{"a", method == 8 ? text : words, method, method == 6 ? 6u : 0u}});
    // The local header takes 30 bytes and the name "a" one more, so the packed data starts at 31
    // and these twenty bytes lie inside it, not in the header. Which error follows depends on the
    // method, so the test only asks for a failure.
    for (std::size_t i = 40; i < 60; ++i) damaged[i] = static_cast<char>(0xFF);
    Write("M.ZIP", damaged);
    EXPECT_NE(Unzip_First("M.ZIP", "OUT.TXT"), zip_result::kOk) << method;
    EXPECT_FALSE(std::filesystem::exists("OUT.TXT"));
  }
}

// Every method's members as this machine's own archiver extracts them and as
// the engine does: the test encoders write the format others read.
TEST_F(ZipArchiveTest, MembersAsTheSystemArchiverExtractsThem) {
  BREV_SKIP_UNLESS_INSTALLED("unzip");
  std::string words;
  for (unsigned seed = 11; words.size() < 60000; seed = seed * 1103515245u + 12345u)
    words += "w" + std::to_string((seed >> 8) % 2000) + (seed % 5 == 0 ? "\n" : " ");
  // A long run, zero bytes and a short tail follow the words, so that long matches and binary data
  // are covered too.
  words += std::string(2000, 'z') + std::string(3, '\0') + "end";
  const std::vector<Member> members = {
      {"stored", words, 0},       {"deflated", words, 8},        {"shrunk", words, 1},
      {"cleared", words, 1, 0, Member::kNone, 0, -1, 30000},    {"imploded4", words, 6, 0},
      {"imploded8", words, 6, 2}, {"imploded4lit", words, 6, 4}, {"imploded8lit", words, 6, 6}};
  Write("ALL.ZIP", Make_Zip(members));
  ZipDirectoryCursor cursor;
  // The cursor moves along with the loop over the members below. This works because Make_Zip
  // writes the directory in the order of its list.
  ASSERT_EQ(Find_First_Zip_Entry("ALL.ZIP", cursor), zip_result::kOk);
  for (const Member& m : members) {
    SCOPED_TRACE(m.name);
    // The names go into a shell command unquoted, so they must stay free of spaces and special
    // characters.
    const std::string command = "unzip -p ALL.ZIP " + m.name + " > THEIRS 2> /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(Contents("THEIRS"), words);
    EXPECT_EQ(Unzip_Member("ALL.ZIP", "OURS", cursor.local_header_offset, cursor.uncompressed_size), zip_result::kOk);
    EXPECT_EQ(Contents("OURS"), words);
    // Has to come after the extraction, which still uses this member's offset and size. The result
    // after the last member is of no interest.
    Find_Next_Zip_Entry(cursor);
  }
}

TEST_F(ZipArchiveTest, AbortAndReentry) {
  // One stored and one imploded member, so that the abort is seen both in plain copying and in a
  // decoder.
  for (const unsigned method : {0u, 6u}) {
    Write("M.ZIP", Make_Zip({{"a", std::string(200000, 'z'), method}}));
    State().abort_flag = 1;
    EXPECT_EQ(Unzip_First("M.ZIP", "OUT.TXT"), zip_result::kAborted) << method;
    EXPECT_FALSE(std::filesystem::exists("OUT.TXT"));
    State().abort_flag = 0;
  }
  // Stands for an extraction already running; a second one must be turned away. TearDown does not
  // reset this flag, so the test does it itself.
  State().Part<ZipState>().extraction_in_use = true;
  EXPECT_EQ(Unzip_First("M.ZIP", "OUT.TXT"), zip_result::kInUse);
  State().Part<ZipState>().extraction_in_use = false;
  EXPECT_EQ(Unzip_First("M.ZIP", "SUB\\DIR\\"), zip_result::kOk);  // a folder entry makes its folders
  EXPECT_TRUE(std::filesystem::is_directory("SUB/DIR"));
}

TEST_F(ZipArchiveTest, MembersOpenAsDocuments) {
  Write("PACK.ZIP", Make_Zip({{"docs/Note.txt", "hello member\n", 8}, {"X.TXT", "x", 0}}));
  // A member is named as the archive, a space, and the member's name in parentheses. Case does not
  // matter and a backslash matches the stored slash, so this finds docs/Note.txt. Without the
  // space, as in the next check but one, the name is not taken for a member.
  EXPECT_TRUE(Extract_Named_Archive_Member("PACK.ZIP (DOCS\\NOTE.TXT)", "W.TXT"));
  EXPECT_EQ(Contents("W.TXT"), "hello member\n");
  EXPECT_FALSE(Extract_Named_Archive_Member("PACK.ZIP(DOCS\\NOTE.TXT)", "W2.TXT"));
  EXPECT_FALSE(Extract_Named_Archive_Member("PACK.ZIP (NONE.TXT)", "W3.TXT"));
  EXPECT_FALSE(std::filesystem::exists("W3.TXT"));

  reader_ = ReaderState();
  reader_.format = 2;
  ASSERT_EQ(Open_Document_Reader(reader_, "PACK.ZIP (DOCS\\NOTE.TXT)"), 0);
  // The line feed that ends the member is delivered as a carriage return.
  EXPECT_EQ(Characters(), "hello member\r");
  ASSERT_TRUE(reader_.document_is_work_file);
  // The name is copied before closing, so that the check afterwards does not depend on what
  // closing leaves in reader_.
  const std::string work = Host_Path(reader_.document_name);
  EXPECT_TRUE(std::filesystem::exists(work));
  Close_Document_Reader(reader_);
  EXPECT_FALSE(std::filesystem::exists(work));  // the work file is gone
  reader_ = ReaderState();
  reader_.format = 2;
  EXPECT_EQ(Open_Document_Reader(reader_, "PACK.ZIP (MISSING.TXT)"), 1);
}

// Archives scrambled once keep reading back only while the table and the
// rule stay as they are: a byte at offset q is combined with entry
// (q + number) mod 256, or with that index where the entry is 0.
TEST(ArchiveScrambling, TheTableAndItsRuleStay) {
  // 600 bytes run through the 256 indices more than twice, so the wrap is covered: 1000 + 261 =
  // 1261 starts at index 237, byte 19 reaches index 0 and byte 36 index 17.
  std::vector<std::uint8_t> bytes(600, 0);
  // Byte i lies at offset 1000 + i: index (1000 + i + 261) mod 256 = (237 + i) mod 256.
  Scramble_Archive_Bytes(bytes.data(), bytes.size(), 1000, 261);
  EXPECT_EQ(bytes[19], 0xDE) << "entry 0";
  EXPECT_EQ(bytes[20], 0xCA) << "entry 1";
  EXPECT_EQ(bytes[36], 17) << "entry 17 is 0: the index itself";
  // Undoing takes the same offset and number as the first call, since both decide which entry
  // meets which byte.
  Scramble_Archive_Bytes(bytes.data(), bytes.size(), 1000, 261);
  EXPECT_EQ(bytes, std::vector<std::uint8_t>(600, 0)) << "its own inverse";
  Scramble_Archive_Bytes(bytes.data(), bytes.size(), 1000, 0);
  EXPECT_EQ(bytes, std::vector<std::uint8_t>(600, 0)) << "number 0: plain";
}

}  // namespace
}  // namespace brev::engine
