/*
 * Calls the exported indexing functions directly in this process and checks what they leave behind
 * in the shared configuration, the database state and the catalogue record of a document.
 */
#include <gtest/gtest.h>

#include "engine/api/indexing_exports.h"
#include "engine/frame/database_open.h"
#include "engine/query/indexing/index_records.h"
#include "engine/readers/frame/format_tables.h"
#include "indexing_test_support.h"

namespace brev::engine {
namespace {

using testing::IndexingFixture;

class IndexingExportsTest : public IndexingFixture {};

TEST_F(IndexingExportsTest, FormatDetectionSeesEveryFormatAndKeepsTheSet) {
  Write("DOCS/P.BIN", "%PDF-1.4 some bytes");
  // Only format 2 is enabled, yet the PDF file must be recognised as 51. Detection therefore looks
  // past the enabled set, and the set must read the same afterwards.
  Config().formats_set.reset();
  Config().formats_set.set(2);
  char message[241] = {};
  EXPECT_EQ(Auto_Determine_File_Format("D:\\DOCS\\P.BIN", message), 51);
  EXPECT_STREQ(message, "");
  EXPECT_TRUE(Config().formats_set.test(2));
  EXPECT_FALSE(Config().formats_set.test(51));
}

TEST_F(IndexingExportsTest, ForeignFileSystemSwitchAndConcordOption) {
  // Only the low byte of the argument comes back: 0x1201 gives 0x01.
  EXPECT_EQ(EXT_Foreign_File_System(0x1201), 0x01);
  EXPECT_TRUE(Database().foreign_file_system);
  EXPECT_EQ(Message_Area_Text(), "");
  EXT_Foreign_File_System(0);

  Write("DOCS/O.TXT", "optioned words\n");
  Command("CREATE NOUPDATE");
  char message[241] = {};
  Open_Database("D:\\IDX", -1, message);
  ASSERT_STREQ(message, "");
  // The option is set before the run starts and is stored with the document concorded in it. Its
  // 20 letters are cut to the 12 that the record returns, and 0x40 becomes the record's format
  // code.
  Set_Concord_From_File_Option(0x40, "ABCDEFGHIJKLMNOPQRST", message);
  Start_Concording_Run(message);
  EXPECT_EQ(Concord_From_File("D:\\DOCS\\O.TXT", 0, 15, 2, message), 1);
  Close_Concording_Run(message);
  EXPECT_STREQ(message, "");
  Close_Database(message);
  OpenForReading();
  TDocumentRecord record{};
  Database().store->catalogue.Read(1, record);
  EXPECT_EQ(Short_Field(record.format_option, sizeof record.format_option), "ABCDEFGHIJKL");
  EXPECT_EQ(record.format_code, 0x40);
}

}  // namespace
}  // namespace brev::engine
