// The additional conditions of the attachment search in both dialects, over
// every kind of criterion, with the quotes, wildcards and missing prefix.
#include "fulltext/attachment_conditions.h"

#include <gtest/gtest.h>

#include "forms/testing/harness.h"
#include "session_fixture.h"

namespace brev::fulltext {
namespace {

// Checks the SQL text that the two condition builders return for one AttachmentCriteria, together
// with the translation of quotes and stars. The fixture gives the session a table prefix and a
// date order and turns the additional conditions on, so a test sets just the criteria it is about.
// The same criteria then go to both builders, so the expected strings differ only by dialect. The
// last test reads the harness, which has recorded the prompt shown when the prefix cannot be used.
class Conditions : public core::testkit::SessionFixture {
 protected:
  Conditions() {
    SetValue("DB_PREFIX", "GEN");
    SetShortDate("M/d/yyyy");  // the boxes' texts are read in the user's date order
    criteria_.additional = true;
  }
  forms::testing::Harness h_;
  AttachmentCriteria criteria_;
};

// The return value goes with the star: true for "abra*.doc", false for "O'Brien  " although its
// quote is doubled and its trailing blanks are dropped.
TEST(ReplaceCharTest, QuotesDoubledStarsBecomePercent) {
  std::string out;
  EXPECT_FALSE(ReplaceChar("O'Brien  ", out));
  EXPECT_EQ(out, "O''Brien");
  EXPECT_TRUE(ReplaceChar("abra*.doc", out));
  EXPECT_EQ(out, "abra%.doc");
  EXPECT_FALSE(ReplaceChar("a?b_[c]", out));
  EXPECT_EQ(out, "a?b_[c]") << "only quotes and stars are translated";
}

TEST_F(Conditions, OffOrEmptyGivesNoConditions) {
  EXPECT_EQ(BuildSqlServerConditions(criteria_), "");
  EXPECT_EQ(BuildOracleConditions(criteria_), "");
  // The switch outranks filled criteria: a text with its operator gives nothing while it is off.
  criteria_.additional = false;
  criteria_.texts[0] = "x";
  criteria_.operators[0] = kOperatorEquals;
  EXPECT_EQ(BuildSqlServerConditions(criteria_), "");
}

TEST_F(Conditions, EveryCriterionInBothDialects) {
  // Two different days give an interval without its bounds, and the same day twice gives an
  // equality. In the third pair 02/30 is no date, which drops the valid 01/01/2010 as well.
  criteria_.dates[0] = {"01/02/2003", "04/05/2006"};
  criteria_.dates[1] = {"07/08/2009", "07/08/2009"};
  criteria_.dates[2] = {"02/30/2009", "01/01/2010"};  // no date: no condition
  criteria_.record_category = "FIN*";
  // The code is the start of the text: "CD" before the blanks is compared, "*all" in small letters
  // gives no condition, and a blank code asks for attachments without that value.
  criteria_.code_lists = {"CD             Compact disc", "*all", "           SELECT"};
  // Operators and texts pair up by index. Contains puts a percent sign on both sides, while equals
  // with a star becomes "like 'smith%'" with no other percent sign.
  criteria_.operators = {kOperatorContains, kOperatorEquals, kOperatorEquals};
  criteria_.texts = {"O'Brien", "smith*", ""};
  EXPECT_EQ(BuildSqlServerConditions(criteria_),
            "AND (atts_date_created > '01/02/2003' AND atts_date_created < '04/05/2006') AND "
            "atts_date_received = '07/08/2009' AND atts_record_category like 'FIN%' AND atts_media_type = 'CD' AND "
            "(atts_originating_org = '' OR atts_originating_org Is Null) AND atts_author like '%O''Brien%' AND "
            "(convert(char, ext_internal_no) = GEN_atts.bookmark AND convert(char(1),ext_type) = 'T' AND "
            "ext_memo1 like 'smith%' AND (ext_memo2 = '' OR ext_memo2 is Null) ) ");
  EXPECT_EQ(BuildOracleConditions(criteria_),
            "AND (atts_date_created > '01/02/2003' AND atts_date_created < '04/05/2006') AND "
            "atts_date_received = '07/08/2009' AND HEXTOCHAR(atts_record_category) like 'FIN%' AND "
            "HEXTOCHAR(atts_media_type) = 'CD' AND HEXTOCHAR(atts_originating_org) = '' AND "
            "HEXTOCHAR(atts_author) like '%O''Brien%' AND "
            "(ext_internal_no = GEN_atts.bookmark AND HEXTOCHAR(ext_type) = 'T' AND "
            "HEXTOCHAR(ext_memo1) like 'smith%' AND HEXTOCHAR(ext_memo2) = '' ) ");

  criteria_ = AttachmentCriteria{};
  criteria_.additional = true;
  // An empty category is a criterion of its own; the default one gave no condition above.
  criteria_.record_category = "";
  criteria_.operators[0] = kOperatorEquals;
  EXPECT_EQ(BuildSqlServerConditions(criteria_),
            "AND (atts_record_category = '' OR atts_record_category Is Null) AND "
            "(atts_author = '' OR atts_author Is Null) ");
  EXPECT_EQ(BuildOracleConditions(criteria_),
            "AND HEXTOCHAR(atts_record_category) = '' AND HEXTOCHAR(atts_author) = '' ");
}

TEST_F(Conditions, AMissingOrUnfitPrefixLeavesTheAddresseesOut) {
  criteria_.operators = {kOperatorEquals, kOperatorContains, kOperatorNone};
  criteria_.texts = {"Jones", "x", ""};
  for (const char* prefix : {"", "G;N", "GENERAL"}) {
    SetValue("DB_PREFIX", prefix);
    // Cleared in each round, so that exactly one prompt can be expected below.
    h_.Ui().ClearRecords();
    EXPECT_EQ(BuildSqlServerConditions(criteria_), "AND atts_author = 'Jones' ") << prefix;
    ASSERT_EQ(h_.Ui().Prompts().size(), 1u);
    EXPECT_EQ(h_.Ui().Prompts()[0],
              "frmAttSearch: Could not retrieve 'DB_PREFIX' to access database. "
              "Addressees/Other Addreseesees will not be searched.");
  }
}

}  // namespace
}  // namespace brev::fulltext
