#include "core/record_category.h"

#include <gtest/gtest.h>

#include "core/field_at.h"
#include "records_fixture.h"

namespace brev::core {
namespace {

const core::FieldDescriptor kTerm = core::FieldAt(kKwth, 1, 50), kKind = core::FieldAt(kKwth, 0, 1),
                            kTermNo = core::FieldAt(kKwth, 51, 6, core::kFieldNumber),
                            kCategoryId = core::FieldAt(kKwth, 734, 10),
                            kDescription = core::FieldAt(kKwth, 483, 50, core::kFieldText, 5);

class RecordCategory : public core::testkit::RecordsFixture {
 protected:
  RecordCategory() { OpenFiles({kKwth}); }
  static void Term(const std::string& term, const std::string& id, std::vector<core::FieldValue> lines) {
    static int32_t number = 0;
    core::ClearRecordBuffer(kKwth);
    core::SetField(kKind, std::string("T"));
    core::SetField(kTerm, term);
    core::SetField(kTermNo, ++number);
    core::SetField(kCategoryId, id);
    lines.resize(5, std::string());
    core::SetFieldArray(kDescription, lines);
    core::db_io_add(kKwth);
    ASSERT_EQ(core::db_io_erc, 0);
  }
};

TEST_F(RecordCategory, IdAndDescriptionOfATerm) {
  Term("FINANCE", "FIN-01", {std::string("  Money matters "), std::string(""), std::string("and budgets")});
  Term("EMPTY", "", {});
  EXPECT_EQ(GetRecordCategoryId("FINANCE"), "FIN-01");
  EXPECT_EQ(GetRecordCategoryCode("FINANCE"), "FIN-01");
  EXPECT_EQ(GetRecordCategoryDesc("FINANCE"), "Money matters and budgets");
  EXPECT_EQ(GetRecordCategoryId("EMPTY"), "");
  EXPECT_EQ(GetRecordCategoryDesc("EMPTY"), "");
}

TEST_F(RecordCategory, TermNotOnFileGivesEmptyTexts) {
  Term("FINANCE", "FIN-01", {std::string("Money")});
  EXPECT_EQ(GetRecordCategoryId("FINANCES"), "");
  EXPECT_EQ(GetRecordCategoryDesc("FIN"), "");
  EXPECT_EQ(GetRecordCategoryCode("FINANCES"), "");
  EXPECT_NE(core::db_io_erc, 0);
}

}  // namespace
}  // namespace brev::core
