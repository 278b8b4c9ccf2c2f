/*
 * Adds term records to the KWTH file through a fixture helper, then checks that the lookups by
 * term give the stored category code and the description as one line of text, or empty texts when
 * the term is not on file.
 */
#include "core/record_category.h"

#include <gtest/gtest.h>

#include "records_fixture.h"
#include "core/dictionary_fields.h"

namespace brev::core {
namespace {

class RecordCategory : public core::testkit::RecordsFixture {
 protected:
  RecordCategory() { OpenFiles({kKwth}); }
  static void Term(const std::string& term, const std::string& id, std::vector<core::FieldValue> lines) {
    // Static, so the numbers go on rising over the cases.
    static int32_t number = 0;
    core::ClearRecordBuffer(kKwth);
    core::SetField(KWTH_kind, std::string("T"));
    core::SetField(KWTH_term, term);
    core::SetField(KWTH_term_no, ++number);
    core::SetField(KWTH_category_code, id);
    lines.resize(5, std::string());
    core::SetFieldArray(KWTH_description, lines);
    core::db_io_add(kKwth);
    ASSERT_EQ(core::db_io_erc, 0);
  }
};

TEST_F(RecordCategory, IdAndDescriptionOfATerm) {
  Term("FINANCE", "FIN-01", {std::string("  Money matters "), std::string(""), std::string("and budgets")});
  Term("EMPTY", "", {});
  EXPECT_EQ(GetRecordCategoryId("FINANCE"), "FIN-01");
  EXPECT_EQ(GetRecordCategoryCode("FINANCE"), "FIN-01");
  // The outer blanks and the empty middle line leave no trace: one space joins the two texts.
  EXPECT_EQ(GetRecordCategoryDesc("FINANCE"), "Money matters and budgets");
  EXPECT_EQ(GetRecordCategoryId("EMPTY"), "");
  EXPECT_EQ(GetRecordCategoryDesc("EMPTY"), "");
}

TEST_F(RecordCategory, TermNotOnFileGivesEmptyTexts) {
  Term("FINANCE", "FIN-01", {std::string("Money")});
  // Neither a longer nor a shorter text than the stored term matches: lookups go by the whole
  // term.
  EXPECT_EQ(GetRecordCategoryId("FINANCES"), "");
  EXPECT_EQ(GetRecordCategoryDesc("FIN"), "");
  EXPECT_EQ(GetRecordCategoryCode("FINANCES"), "");
  EXPECT_NE(core::db_io_erc, 0);
}

}  // namespace
}  // namespace brev::core
