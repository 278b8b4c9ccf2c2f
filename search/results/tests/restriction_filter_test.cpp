/*
 * Checks the filter that holds the record in the buffer against the criteria in a list's hidden
 * labels, answering 0 for a pass and -1 for a fail. Most cases start from the design's labels,
 * change a few captions or tags and put field values straight into the buffer, so the judged
 * records are never written to the database. Later tests hold the indexed form of the labels,
 * which a walk uses for many records, to the same answers as the plain labels, also after a change
 * of date order.
 */
#include "results/restriction_filter.h"

#include <gtest/gtest.h>

#include "forms/run_time_error.h"
#include "results/list_records.h"
#include "walk_fixture.h"

namespace brev::results {
namespace {

using core::Date;
using core::FieldValue;

// One record and the labels it is judged by. The tags come last and default to none, so only the
// rows that need a comparison mode have to give them.
struct Case {
  const char* name;
  std::vector<std::pair<std::string, std::string>> labels;  // caption overrides
  std::vector<std::pair<core::FieldDescriptor, FieldValue>> fields;
  bool passes;
  std::vector<std::pair<std::string, std::string>> tags = {};
};

class Restrictions : public testkit::WalkFixture {
 protected:
  // Every case gets new labels and a cleared buffer, so neither a caption nor a field value from
  // one row can affect the next. A field that a case does not name is empty.
  void Run(ListKind kind, const std::vector<Case>& cases) {
    const RecordFile file = ListFileOf(kind);
    for (const Case& c : cases) {
      ListLabels labels = DesignLabels(kind);
      for (const auto& [name, caption] : c.labels) labels.captions[name] = caption;
      for (const auto& [name, tag] : c.tags) labels.tags[name] = tag;
      core::ClearRecordBuffer(file);
      for (const auto& [field, value] : c.fields) core::SetField(field, value);
      EXPECT_EQ(CheckRestrictions(kind, labels), c.passes ? 0 : -1) << c.name;
    }
  }
};

TEST_F(Restrictions, Documents) {
  // Documents hold the category term while the label holds its ID, so the filter needs this entry
  // to get from "finance" to FIN-01. The case of the letters does not matter, and a term without
  // an entry cannot match an ID.
  AddRecord(kKwth, {{&core::KWTH_term, std::string("FINANCE")},
                    {&core::KWTH_category_code, std::string("FIN-01")},
                    {&core::KWTH_term_no, 1}});
  // Both bounds belong to the range: 1 and 31 May pass, 30 April and 1 June fail. A record without
  // a date fails as soon as the range is in force.
  const std::vector<std::pair<std::string, std::string>> may{{"date_from", "01/05/2024"}, {"date_to", "31/05/2024"}};
  // An empty location counts as REGISTRY. An empty category label is itself a criterion and keeps
  // only uncategorised records. Trailing blanks in a label are ignored. The category ID row also
  // asks for SECRET, which its record lacks, and still passes, while the same supplemental label
  // without a category rejects such a record. Parent P skips the user codes but still reads the
  // permanent flag.
  Run(ListKind::Documents,
      {
          {"no criteria", {{"parent", "W"}}, {}, true},
          {"on the From bound", may, {{core::DOCS_date, Date{2024, 5, 1}}}, true},
          {"on the To bound", may, {{core::DOCS_date, Date{2024, 5, 31}}}, true},
          {"a day before", may, {{core::DOCS_date, Date{2024, 4, 30}}}, false},
          {"a day after", may, {{core::DOCS_date, Date{2024, 6, 1}}}, false},
          {"no date in a range in force", may, {}, false},
          {"only a From bound", {{"date_from", "01/05/2024"}}, {{core::DOCS_date, Date{2025, 1, 1}}}, true},
          {"code", {{"doc_type", "LETTER"}}, {{core::DOCS_type, std::string("letter")}}, true},
          {"other code", {{"doc_type", "LETTER"}}, {{core::DOCS_type, std::string("MEMO")}}, false},
          {"location REGISTRY for none", {{"CurLoc", "REGISTRY"}}, {}, true},
          {"location elsewhere", {{"CurLoc", "BASEMENT"}}, {}, false},
          {"vital YES, none", {{"parent", "W"}, {"VitalRecordType", "YES"}}, {}, false},
          {"vital YES",
           {{"parent", "W"}, {"VitalRecordType", "YES"}},
           {{core::DOCS_vital_record_type, std::string("V1")}},
           true},
          {"vital NO",
           {{"parent", "W"}, {"VitalRecordType", "NO"}},
           {{core::DOCS_vital_record_type, std::string("V1")}},
           false},
          {"vital ALL", {{"parent", "W"}, {"VitalRecordType", "ALL"}}, {}, true},
          {"permanent Y under a phrase search",
           {{"parent", "P"}, {"PermanentRecord", "Y"}},
           {{core::DOCS_permanent, std::string("N")}},
           false},
          {"permanent Y",
           {{"parent", "W"}, {"PermanentRecord", "Y"}},
           {{core::DOCS_permanent, std::string("y")}},
           true},
          {"category empty keeps uncategorised", {{"parent", "W"}, {"RecordCategory", ""}}, {}, true},
          {"category empty drops categorised",
           {{"parent", "W"}, {"RecordCategory", ""}},
           {{core::DOCS_record_category, std::string("FINANCE")}},
           false},
          {"category ID",
           {{"parent", "W"}, {"RecordCategory", "FIN-01"}, {"supplemental", "SECRET     "}},
           {{core::DOCS_record_category, std::string("finance")}},
           true},
          {"category ID of a term KWTH lacks",
           {{"parent", "W"}, {"RecordCategory", "FIN-01"}},
           {{core::DOCS_record_category, std::string("UNKNOWN")}},
           false},
          {"supplemental",
           {{"parent", "W"}, {"supplemental", "SECRET     "}},
           {{core::DOCS_supplemental2, std::string("secret")}},
           true},
          {"supplemental missing", {{"parent", "W"}, {"supplemental", "SECRET     "}}, {}, false},
          {"media *ALL with blanks", {{"parent", "W"}, {"MediaType", "*ALL       "}}, {}, true},
          {"media code with blanks",
           {{"parent", "W"}, {"MediaType", "PAPER      "}},
           {{core::DOCS_media_type, std::string("PAPER")}},
           true},
          {"second group skipped for a phrase search", {{"parent", "P"}, {"UserCode1", "U1"}}, {}, true},
          {"second group for words", {{"parent", "W"}, {"UserCode1", "U1"}}, {}, false},
      });
  // Set only after the first run, since it changes which labels are read. Under a word search both
  // cases below would fail: the first record has no vital type and the second no user code.
  core::SearchKind = 6;
  Run(ListKind::Documents, {{"global: vital never read", {{"parent", "G"}, {"VitalRecordType", "YES"}}, {}, true},
                            {"global: second group never read",
                             {{"parent", "G"}, {"UserCode1", "U1"}, {"doc_type", "X"}},
                             {{core::DOCS_type, std::string("X")}},
                             true}});
}

TEST_F(Restrictions, FoldersAndBoxes) {
  // The tag of the name label says how to compare, and case is ignored both ways: "fin" is
  // contained in "Annual FINANCE" but does not equal "FINANCE". Under a phrase search the name is
  // skipped, so even "zzz" passes an empty title, while the permanent flag still counts. A range
  // from and to the same day accepts that day.
  Run(ListKind::Folders, {
                             {"name contains",
                              {{"parent", "W"}, {"RCname", "fin"}},
                              {{core::FILE_title1, std::string("Annual FINANCE")}},
                              true,
                              {{"RCname", "Contains"}}},
                             {"name equals",
                              {{"parent", "W"}, {"RCname", "finance"}},
                              {{core::FILE_title1, std::string("FINANCE")}},
                              true,
                              {{"RCname", "Equals"}}},
                             {"name equals, longer",
                              {{"parent", "W"}, {"RCname", "fin"}},
                              {{core::FILE_title1, std::string("FINANCE")}},
                              false,
                              {{"RCname", "Equals"}}},
                             {"name not read for a phrase search",
                              {{"parent", "P"}, {"RCname", "zzz"}},
                              {},
                              true,
                              {{"RCname", "Contains"}}},
                             {"permanent for a phrase search",
                              {{"parent", "P"}, {"PermanentRecord", "Y"}},
                              {{core::FILE_permanent, std::string("N")}},
                              false},
                             {"created range",
                              {{"create_from", "01/01/2024"}, {"create_to", "01/01/2024"}},
                              {{core::FILE_date_created, Date{2024, 1, 1}}},
                              true},
                         });
  // With one bound the archive range is not in force, and a box without an archive date passes.
  // With both, 1 February falls outside January and fails. The closed labels have no effect even
  // when both are filled.
  Run(ListKind::Boxes,
      {
          {"box pair needs both bounds", {{"archive_from", "01/01/2024"}}, {}, true},
          {"box pair in force",
           {{"archive_from", "01/01/2024"}, {"archive_to", "31/01/2024"}},
           {{core::BOX_date_archived, Date{2024, 2, 1}}},
           false},
          {"contents-to range counts as a criterion",
           {{"cont_to_from", "01/01/2024"}, {"cont_to_to", "31/01/2024"}},
           {{core::BOX_contents_to, Date{2023, 1, 1}}},
           false},
          {"closed is never read", {{"closed_from", "01/01/2024"}, {"closed_to", "31/01/2024"}}, {}, true},
          {"box type", {{"boxtype", "STD"}}, {{core::BOX_box_type, std::string("STD")}}, true},
      });
}

TEST_F(Restrictions, NoRestrictionCriteriaByParent) {
  ListLabels labels = DesignLabels(ListKind::Documents);
  labels.captions["parent"] = "P";
  labels.captions["UserCode1"] = "U1";
  // The result is 1 when no criterion is in force and 0 when there is one. The user code is set in
  // both calls, and only the change of parent from P to W makes it count, so the answer holds for
  // one parent only.
  EXPECT_EQ(NoRestrictionCriteria(ListKind::Documents, labels), 1) << "a phrase search has no second group";
  labels.captions["parent"] = "W";
  EXPECT_EQ(NoRestrictionCriteria(ListKind::Documents, labels), 0);
  labels = DesignLabels(ListKind::Folders);
  labels.captions["parent"] = "W";
  // The tag is enough to make the name a criterion here, with no caption set by the test.
  labels.tags["RCname"] = "Contains";
  EXPECT_EQ(NoRestrictionCriteria(ListKind::Folders, labels), 0);
  EXPECT_EQ(NoRestrictionCriteria(ListKind::Boxes, DesignLabels(ListKind::Boxes)), 1);
}

// The walk's indexed labels answer as the labels do, for every hidden
// label, a changed one, a tag and a name the list does not have.
TEST(CriteriaLabelsTest, AnswerAsTheLabels) {
  for (const ListKind kind : {ListKind::Documents, ListKind::Folders, ListKind::Boxes}) {
    ListLabels labels = DesignLabels(kind);
    // Lower case on purpose: the captions have to come back as they were set, while the parent is
    // given in upper case, as the last check shows.
    labels.captions["parent"] = "w";
    labels.captions["evdate2_to"] = "01/01/2020";
    labels.tags["RCname"] = "Equals";
    // Built after the changes above, so the index has to hold the changed caption and tag and not
    // the design's.
    const CriteriaLabels indexed(labels);
    std::vector<std::string> names = HiddenLabelNames(kind);
    // Names that are no hidden label, the empty one included, must get the same answer from the
    // index as from the labels, and not an error or another label's text.
    names.insert(names.end(), {"RCname", "no such label", "", "x"});
    for (const std::string& name : names) {
      EXPECT_EQ(indexed.Caption(name), labels.Caption(name)) << name;
      EXPECT_EQ(indexed.Tag(name), labels.Tag(name)) << name;
    }
    EXPECT_EQ(indexed.Parent(), "W");
  }
}

// One set of indexed labels held against record after record, as a walk
// does, judges each as a fresh check would; a date order change between
// records moves the bounds with it.
TEST_F(Restrictions, IndexedLabelsJudgeRecordAfterRecord) {
  ListLabels labels = DesignLabels(ListKind::Documents);
  // Both dates have a day of 12 or less, so they stay valid when day and month change places. Day
  // first, the range runs from 1 May to 12 June 2024.
  labels.captions["date_from"] = "01/05/2024";
  labels.captions["date_to"] = "12/06/2024";
  labels.captions["doc_type"] = "LETTER";
  const CriteriaLabels indexed(labels);
  // The first and third records pass. The others fail by a day before the range, another type, no
  // date and a day after the range, so passes and fails follow each other on the same index.
  struct Record {
    std::optional<Date> date;
    const char* type;
  } records[] = {{Date{2024, 5, 1}, "LETTER"}, {Date{2024, 4, 30}, "LETTER"}, {Date{2024, 5, 31}, "letter"},
                 {Date{2024, 5, 20}, "MEMO"},   {std::nullopt, "LETTER"},      {Date{2024, 6, 13}, "LETTER"}};
  auto judge_all = [&] {
    for (const Record& record : records) {
      // Clearing matters for the record without a date, which would otherwise be judged by the
      // date of the record before it.
      core::ClearRecordBuffer(kDocs);
      if (record.date) core::SetField(core::DOCS_date, *record.date);
      core::SetField(core::DOCS_type, std::string(record.type));
      // This only shows that the two forms agree. The fixed answers for 1 March below show that
      // the index also gives the right one.
      EXPECT_EQ(CheckRestrictionCriteria(ListKind::Documents, indexed), CheckRestrictions(ListKind::Documents, labels))
          << record.type;
    }
  };
  judge_all();
  core::ClearRecordBuffer(kDocs);
  // 1 March lies before 1 May but between 5 January and 6 December, so the same record fails day
  // first and passes month first.
  core::SetField(core::DOCS_date, Date{2024, 3, 1});
  core::SetField(core::DOCS_type, std::string("LETTER"));
  EXPECT_EQ(CheckRestrictionCriteria(ListKind::Documents, indexed), -1);
  // The index is not built again, so bounds worked out under the old pattern must not be used once
  // the pattern has changed.
  core::SetShortDatePatternSource([] { return std::string("MM/dd/yyyy"); });
  EXPECT_EQ(CheckRestrictionCriteria(ListKind::Documents, indexed), 0) << "month first: 5 January to 6 December";
  core::SetShortDatePatternSource([] { return std::string("dd/MM/yyyy"); });
  // Back to day first, the same index has to return to the May and June bounds and agree on all
  // six records again.
  judge_all();
}

TEST_F(Restrictions, DateLabelThatIsNoDateIsARunTimeError) {
  ListLabels labels = DesignLabels(ListKind::Documents);
  // February has no 31st, so the text cannot be turned into a date. The To label is left as
  // designed, which shows that a From bound is converted even when it stands alone.
  labels.captions["date_from"] = "31/02/2024";
  core::ClearRecordBuffer(kDocs);
  core::SetField(core::DOCS_date, Date{2024, 1, 1});
  try {
    CheckRestrictions(ListKind::Documents, labels);
    // Reached only when nothing was thrown, and ends the test there. An exception of another type
    // is not caught here and fails the test as well.
    FAIL() << "no error";
  } catch (const forms::RunTimeError& error) {
    EXPECT_EQ(error.Number(), 13);
  }
}

}  // namespace
}  // namespace brev::results
