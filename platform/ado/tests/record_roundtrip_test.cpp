// The record library and SQL access on one database: what io_add writes the
// SQL statements find, and what an SQL UPDATE changes io_read returns.
#include <gtest/gtest.h>

#include <cstring>

#include "ado/ado.h"
#include "recordio/recordio.h"
#include "sql_backend_fixture.h"

namespace brev::ado::testing {
namespace {

// Each io_ call on a record works through the one block_: Fill puts a record or a key into it, and
// io_read writes what it found into the same bytes, which Text1 then reads.
class RecordRoundTripBase : public SqlBackendTest {
 protected:
  void SetUp() override {
    SqlBackendTest::SetUp();
    // A skip or a fatal assertion in the base SetUp only returns from that function, so it has to
    // be checked here before anything connects.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(io_connect(1, &handle_), IO_OK);
    ASSERT_EQ(io_setDirectory(handle_, dir_.path().c_str(), "ABC"), IO_OK);
    std::memcpy(block_.file_code, "EXT ", 4);
    block_.connection = handle_;
    ASSERT_EQ(io_create(&block_, ""), IO_OK);
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped early; handle_ is then still 0 and there is nothing to
    // disconnect. The record library lets go before the base drops the database.
    if (handle_) io_disconnect(1, handle_);
    io_appTerminate();
    SqlBackendTest::TearDown();
  }
  // An extended-metadata record: kind, internal number, first text.
  void Fill(const char* kind, const char* number, const std::string& text) {
    // Blanking first keeps a shorter text from leaving the end of the previous record behind it.
    // The text is copied without a length check, so it must fit after byte 9.
    std::memset(block_.record, ' ', sizeof block_.record);
    std::memcpy(block_.record, kind, 1);
    std::memcpy(block_.record + 1, number, 8);
    std::memcpy(block_.record + 9, text.data(), text.size());
  }
  std::string Text1() const { return std::string(block_.record + 9, 60); }

  short handle_ = 0;
  FileControlBlock block_{};
};

#ifdef ADO_TEST_POSTGRES
using PgRecordRoundTrip = RecordRoundTripBase;
#define RecordRoundTrip PgRecordRoundTrip
#else
using SqliteRecordRoundTrip = RecordRoundTripBase;
#define RecordRoundTrip SqliteRecordRoundTrip
#endif

TEST_F(RecordRoundTrip, RecordsAndStatementsSeeEachOthersChanges) {
  Fill("D", "00000101", "Invoice 2004 caf\xE9");
  ASSERT_EQ(io_add(&block_), IO_OK);
  Fill("F", "00000201", "Folder");
  ASSERT_EQ(io_add(&block_), IO_OK);

  auto sql_server = Connect('S');
  EXPECT_EQ(Rows(*sql_server, "SELECT distinct convert(char(8),ext_internal_no) from abc_ext  where ext_text1  =  "
                              "'Invoice 2004 caf\xE9' AND ext_type = convert(binary(1),'D')"),
            std::vector<std::string>{"00000101"});
  auto hex = Connect('O');
  EXPECT_EQ(Rows(*hex, "SELECT RAWTOHEX(ext_internal_no), RAWTOHEX(ext_text1) from abc_ext where ext_type = '46' "),
            std::vector<std::string>{Hex("00000201") + "|" + Hex("Folder")});

  // Updates in both dialects reach the record bytes.
  EXPECT_EQ(sql_server->Execute("UPDATE abc_ext SET ext_text1 = 'Receipt' WHERE ext_internal_no = 101"), 1);
  // Only kind and number matter for the read. The text is blanked so that what is compared below
  // must come from the database.
  Fill("D", "00000101", "");
  ASSERT_EQ(io_read(&block_, 0, 0), IO_OK);
  // Seven letters and 53 blanks make up the 60 bytes that Text1 returns.
  EXPECT_EQ(Text1(), "Receipt" + std::string(53, ' '));
  EXPECT_EQ(hex->Execute("update abc_ext set ext_text1 = '" + Hex("O'Neil") +
                         "' where ext_internal_no = HEXTORAW(RAWTOHEX('00000201'))"),
            1);
  Fill("F", "00000201", "");
  ASSERT_EQ(io_read(&block_, 0, 0), IO_OK);
  EXPECT_EQ(Text1(), "O'Neil" + std::string(54, ' '));
}

}  // namespace
}  // namespace brev::ado::testing
