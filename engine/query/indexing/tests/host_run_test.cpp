// A host drives an indexing run through libombrel.so loaded by name, as a
// program of its own would: documents go in by Concord_From_File and out by
// DeConcord_From_File. The index is then read back by this program.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "engine/frame/dos_time.h"
#include "engine/frame/ombrel.h"
#include "indexing_test_support.h"
#include "ombrel_exports.h"

namespace brev::engine {
namespace {

using testing::IndexingFixture;

// Holds the loaded library for one test at a time. The drive map and index folder are set up
// before it is loaded, and it is released before the base fixture takes them down.
class HostRunTest : public IndexingFixture {
 protected:
  void SetUp() override {
    IndexingFixture::SetUp();
    ombrel_.emplace();
  }
  void TearDown() override {
    ombrel_.reset();
    IndexingFixture::TearDown();
  }
  std::optional<testing::Ombrel_Exports> ombrel_;
};

// The library and this program take turns with the index: each closes its files before the other
// opens them. The counts checked after the second run therefore come from what was written to
// disk.
TEST_F(HostRunTest, ConcordedDocumentsAreFoundAndThenGone) {
  Write("DOCS/A.TXT", "zebra crossing ahead\n");
  Write("DOCS/B.TXT", "another zebra\n");
  auto init = ombrel_->Init_Instance;
  auto close_instance = ombrel_->Close_Instance;
  auto create = ombrel_->Create_Database;
  auto open = ombrel_->Open_Database;
  auto close = ombrel_->Close_Database;
  auto start = ombrel_->Start_Concording_Run;
  auto concord = ombrel_->Concord_From_File;
  auto deconcord = ombrel_->DeConcord_From_File;
  auto complete = ombrel_->Complete_DeConcording;
  auto finish = ombrel_->Close_Concording_Run;
  auto checksum = ombrel_->CheckSum;
  ASSERT_TRUE(init && create && open && concord && deconcord && complete && finish && checksum);

  char message[241] = {};
  TInstanceInfo info{};
  int16_t instance = 0;
  init(0, "", &info, &instance, message);
  ASSERT_STREQ(message, "");
  create(message);
  ASSERT_STREQ(message, "");
  // With an instance and a created index but no open one, the call returns 0 and gives the reason
  // in the message.
  EXPECT_EQ(concord("D:\\DOCS\\A.TXT", 0, 0, 2, message), 0);
  EXPECT_NE(std::strstr(message, "No database open"), nullptr) << message;

  open("D:\\IDX", -1, message);
  ASSERT_STREQ(message, "");
  start(message);
  ASSERT_STREQ(message, "");
  // The result is the document's number in the catalogue, counted from 1, and 0 means nothing was
  // taken in. The missing file below gives 0 without ending the run, which still finishes with an
  // empty message.
  const int32_t a = concord("D:\\DOCS\\A.TXT", Dos_Now(), 21, 2, message);
  const int32_t b = concord("D:\\DOCS\\B.TXT", Dos_Now(), 14, 2, message);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(concord("D:\\DOCS\\MISSING.TXT", 0, 0, 2, message), 0);
  finish(message);
  EXPECT_STREQ(message, "");
  close(message);

  OpenForReading();
  auto zebra = Postings("ZEBRA");
  ASSERT_EQ(zebra.size(), 2u);
  EXPECT_EQ(zebra[0].document, 1u);
  EXPECT_EQ(zebra[1].document, 2u);
  Close_Database_Files();

  open("D:\\IDX", -1, message);
  start(message);
  // Removal returns 1 for a document that was indexed and 0 for a name the index does not hold.
  EXPECT_EQ(deconcord("D:\\DOCS\\A.TXT", message), 1);
  EXPECT_EQ(deconcord("D:\\DOCS\\NOT-INDEXED.TXT", message), 0);
  complete(message);
  finish(message);
  close(message);
  close_instance(message);

  OpenForReading();
  zebra = Postings("ZEBRA");
  ASSERT_EQ(zebra.size(), 1u);
  EXPECT_EQ(zebra[0].document, 2u);
  EXPECT_TRUE(Postings("CROSSING").empty());
  // Numbers are not reused to close the gap: document 1 keeps its catalogue entry with an empty
  // name, B.TXT stays number 2, and only the header's count drops to 1.
  EXPECT_EQ(Catalogue()[1], "");
  EXPECT_EQ(Database().store->blocks.Header().document_count, 1);

  // Starts at -1 so that a call that stores nothing cannot pass.
  int32_t sum = -1;
  checksum(&sum, reinterpret_cast<const uint8_t*>("abc"), 3);
  EXPECT_EQ(sum, 432144);
}

}  // namespace
}  // namespace brev::engine
