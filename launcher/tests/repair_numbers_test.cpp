// Repairing the internal-number counters of C00 against the numbers in use,
// with the trace lines that name both.
#include <gtest/gtest.h>

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "launcher/launcher_files.h"
#include "launcher_fixture.h"
#include "testsupport/trace_capture.h"

namespace brev::launcher {
namespace {

class RepairNumbers : public testkit::LauncherFixture {
 protected:
  testsupport::TraceCapture trace_{8};
};

TEST_F(RepairNumbers, CountersFollowTheHighestNumberInUseAndTheTraceNamesBoth) {
  SelectDatabase(Folder(), "DB1");
  OpenFiles({kDocs, kFile});
  // Two documents are stored, so a result of 42 shows that the highest number is taken, not the
  // first one or the count.
  for (int32_t number : {17, 42}) {
    core::ClearRecordBuffer(kDocs);
    core::SetField(core::DOCS_internal_no, number);
    core::db_io_add(kDocs);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  RepairInternalNo("DB1");
  // The counter is read back from the stored record, not taken from anything the repair left in
  // memory.
  core::db_io_open(kConf, "");
  ReadConfigurationRecord(0);
  int32_t counter = 0;
  core::GetField(core::CONF_doc_index_size, counter);
  EXPECT_EQ(counter, 42);
  const std::string trace = trace_.Text();
  // The line gives the highest number in use, 42, and the counter as it stood before the repair,
  // 0.
  EXPECT_NE(trace.find(": Repair Doc: doc_int_no=42cdoc_int_no=0\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find(": Last Document Internal Number=42\n"), std::string::npos) << trace;
}

}  // namespace
}  // namespace brev::launcher
