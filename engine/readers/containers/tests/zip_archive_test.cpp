#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/host_path.h"
#include "engine/readers/zip_archive.h"
#include "reader_test_support.h"
#include "test_bytes.h"
#include "zip_maker.h"

namespace brev::engine {
namespace {

using testing::kDosTime;
using testing::Le32;
using testing::Make_Zip;
using testing::Member;
using testing::ReaderFixture;

std::string Contents(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ZipArchiveTest : public ReaderFixture {
 protected:
  void TearDown() override {
    Close_Archive_Directory();
    State().abort_flag = 0;
    ReaderFixture::TearDown();
  }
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
  EXPECT_EQ(names, (std::vector<std::string>{"docs\\a.txt", "B.TXT", std::string(259, 'n')}));
  EXPECT_EQ(sizes, (std::vector<std::int32_t>{5, 5000, 1}));
  EXPECT_FALSE(Next_Archive_Member(member, size, date_time));
}

TEST_F(ZipArchiveTest, DamagedOrForeignArchives) {
  ZipDirectoryCursor cursor;
  struct Case {
    std::string bytes;
    std::int32_t result;
  };
  const std::string end_only = Le32(0x06054B50) + std::string(18, '\0');
  std::string directory_after_end = Make_Zip({{"a", "a"}});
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
  EXPECT_FALSE(Is_Archive_File("BAD.ZIP"));
}

TEST_F(ZipArchiveTest, MethodsAndResults) {
  const std::string text = "The quick brown fox " + std::string(70000, 'q') + " end";
  // Varied words, so that a shrunk member widens its codes up to 13 bits.
  std::string words;
  for (unsigned seed = 7; words.size() < 120000; seed = seed * 1103515245u + 12345u)
    words += "w" + std::to_string((seed >> 8) % 3000) + (seed % 7 == 0 ? "\r\n" : " ");
  struct Case {
    const char* what;
    Member member;
    std::int32_t result;
  };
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("M.ZIP", Make_Zip({c.member}));
    std::filesystem::remove("OUT.TXT");
    EXPECT_EQ(Unzip_First("M.ZIP", "OUT.TXT"), c.result);
    if (c.result == zip_result::kOk) {
      EXPECT_EQ(Contents("OUT.TXT"), c.member.data);
    } else {
      EXPECT_FALSE(std::filesystem::exists("OUT.TXT"));
    }
  }
  // Damaged deflated or shrunk data leaves no file either.
  for (const unsigned method : {8u, 1u}) {
    std::string damaged = Make_Zip({{"a", method == 1 ? words : text, method}});
    for (std::size_t i = 40; i < 60; ++i) damaged[i] = static_cast<char>(0xFF);
    Write("M.ZIP", damaged);
    EXPECT_NE(Unzip_First("M.ZIP", "OUT.TXT"), zip_result::kOk) << method;
    EXPECT_FALSE(std::filesystem::exists("OUT.TXT"));
  }
}

TEST_F(ZipArchiveTest, AbortAndReentry) {
  Write("M.ZIP", Make_Zip({{"a", std::string(200000, 'z'), 0}}));
  State().abort_flag = 1;
  EXPECT_EQ(Unzip_First("M.ZIP", "OUT.TXT"), zip_result::kAborted);
  EXPECT_FALSE(std::filesystem::exists("OUT.TXT"));
  State().abort_flag = 0;
  State().Part<ZipState>().extraction_in_use = true;
  EXPECT_EQ(Unzip_First("M.ZIP", "OUT.TXT"), zip_result::kInUse);
  State().Part<ZipState>().extraction_in_use = false;
  EXPECT_EQ(Unzip_First("M.ZIP", "SUB\\DIR\\"), zip_result::kOk);  // a folder entry makes its folders
  EXPECT_TRUE(std::filesystem::is_directory("SUB/DIR"));
}

TEST_F(ZipArchiveTest, MembersOpenAsDocuments) {
  Write("PACK.ZIP", Make_Zip({{"docs/Note.txt", "hello member\n", 8}, {"X.TXT", "x", 0}}));
  EXPECT_TRUE(Extract_Named_Archive_Member("PACK.ZIP (DOCS\\NOTE.TXT)", "W.TXT"));
  EXPECT_EQ(Contents("W.TXT"), "hello member\n");
  EXPECT_FALSE(Extract_Named_Archive_Member("PACK.ZIP(DOCS\\NOTE.TXT)", "W2.TXT"));
  EXPECT_FALSE(Extract_Named_Archive_Member("PACK.ZIP (NONE.TXT)", "W3.TXT"));
  EXPECT_FALSE(std::filesystem::exists("W3.TXT"));

  reader_ = ReaderState();
  reader_.format = 2;
  ASSERT_EQ(Open_Document_Reader(reader_, "PACK.ZIP (DOCS\\NOTE.TXT)"), 0);
  EXPECT_EQ(Characters(), "hello member\r");
  ASSERT_TRUE(reader_.document_is_work_file);
  const std::string work = Host_Path(reader_.document_name);
  EXPECT_TRUE(std::filesystem::exists(work));
  Close_Document_Reader(reader_);
  EXPECT_FALSE(std::filesystem::exists(work));  // the work file is gone
  reader_ = ReaderState();
  reader_.format = 2;
  EXPECT_EQ(Open_Document_Reader(reader_, "PACK.ZIP (MISSING.TXT)"), 1);
}

}  // namespace
}  // namespace brev::engine
