#include <gtest/gtest.h>

#include "compound_file_maker.h"
#include "engine/readers/frame/format_detection.h"
#include "engine/readers/frame/format_tables.h"
#include "indexing_test_support.h"

namespace brev::engine {
namespace {

using testing::Compound_Node;
using testing::IndexingFixture;
using testing::Make_Compound_File;

class ContainersTest : public IndexingFixture {
 protected:
  void WriteBytes(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(root_ / relative, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    std::filesystem::last_write_time(root_ / relative,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(10));
  }
};

TEST_F(ContainersTest, MessageAttachmentsAreListedAndIndexedThroughWorkFiles) {
  Write("IDX/TARQ.CFG", "VERSION 6\r\nFORMATS ASCII MSG\r\nUNDER D:\\\r\nMSG DOCS\\*.MSG\r\n");
  WriteBytes("DOCS/MAIL.MSG",
             Make_Compound_File({
                 Compound_Node::Stream("__substg1.0_001A001E", "IPM.Note"),
                 Compound_Node::Storage("__attach_version1.0_#00000000",
                                        {Compound_Node::Stream("__substg1.0_3707001E", std::string("notes.txt\0", 10)),
                                         Compound_Node::Stream("__substg1.0_37010102",
                                                               "the attached minutes of the meeting\n")}),
             }));
  const auto lines = Command("CREATE");
  EXPECT_EQ(Message_Area_Text(), "");
  OpenForReading();
  const auto catalogue = Catalogue();
  const auto minutes = Postings("MINUTES");
  ASSERT_EQ(minutes.size(), 1u);
  EXPECT_EQ(catalogue.at(static_cast<std::int32_t>(minutes[0].document)),
            "D:\\DOCS\\MAIL.MSG (NOTES.TXT)   [__attach_version1.0_#00000000]");
}

TEST_F(ContainersTest, CompoundFilesAreClassifiedByTheirElements) {
  Config().formats_set.set(25);
  Config().formats_set.set(52);
  Config().formats_set.set(47);
  Load_Allowed_Formats();
  const struct {
    std::vector<Compound_Node> elements;
    int format;
  } cases[] = {
      {{Compound_Node::Stream("WordDocument", "x")}, 25},
      {{Compound_Node::Stream("Other", "x"), Compound_Node::Stream("Workbook", "x")}, 52},
      {{Compound_Node::Stream("PowerPoint Document", "x")}, 47},
      {{Compound_Node::Stream("Nothing", "x")}, 1},
  };
  for (const auto& c : cases) {
    WriteBytes("DOCS/X.BIN", Make_Compound_File(c.elements));
    EXPECT_EQ(Detect_File_Format("D:\\DOCS\\X.BIN", ""), c.format);
  }
}

}  // namespace
}  // namespace brev::engine
