// The workflow status and action windows of a document, opened by the
// Status and Workflow commands of its window on a copy of the sample.
#include "app/available_forms.h"
#include "app/detail_opener.h"
#include "app_fixture.h"
#include "core/configuration.h"
#include "core/detail_window_values.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "details/document_details.h"
#include "details/register_details.h"
#include "sample_records.h"
#include "workflow/action_table.h"
#include "workflow/register_workflow.h"
#include "workflow/workflow_status.h"

namespace brev::workflow {
namespace {

using app::testing::AddRecord;
using app::testing::AppFixture;


// Checks the wording on plain values, with no database or window, so a wrong phrase shows here
// apart from any fault in reading the records.
TEST(MovementText, EachKindOfMovement) {
  struct Case {
    DocumentMovement movement;
    const char* text;
  };
  // The members run kind, to, to_part, from, from_part, left_as and officer_name. Trailing blanks,
  // as in "OFFICER, R.   " and "2020/00001  ", must not reach the text. A receiver of blanks alone
  // counts as no officer, so left_as D decides and gives Destroyed, and a left_as that is not
  // known, such as X, falls through to Registry.
  const Case cases[] = {
      {{"M", "AO002", "", "", "", "", "OFFICER, R.   "}, "Moved to officer: OFFICER, R."},
      {{"M", "AO999", "", "", "", "", ""}, "Moved to officer: AO999"},
      {{"M", "", "", "", "", "A", ""}, "Archived"},
      {{"M", "  ", "", "", "", "D", ""}, "Destroyed"},
      {{"M", "", "", "", "", "X", ""}, "Moved to Registry"},
      {{"A", "2020/00001  ", "0002", "", "", "", ""}, "Attached to file: 2020/00001 part: 0002"},
      {{"D", "", "", "2020/00001", "0001", "", ""}, "Detached from file: 2020/00001 part: 0001"},
      {{"T", "2021/00007", "0001", "2020/00001", "0003", "", ""},
       "Xferred from file: 2020/00001 part: 0003 to file: 2021/00007 part: 0001"},
      {{"R", "", "", "", "", "", ""}, "Receipt"},
  };
  for (const Case& c : cases) EXPECT_EQ(MovementText(c.movement), c.text) << c.text;
}

class WorkflowWindowsTest : public AppFixture {
 protected:
  // The tests open windows by form name, so the names have to be registered before a test body
  // runs.
  WorkflowWindowsTest() {
    details::RegisterDetailWindows();
    RegisterWorkflowWindows();
  }
  // Takes the registered names back out so that the next test starts without them. The list is
  // kept by hand: a form that the two register calls come to add needs its name here as well.
  ~WorkflowWindowsTest() override {
    for (const char* name : {"BOXVIEW", "BOXCNT", "SpaceForm", "FileDocList", "FIC0", "DocFrm", "ADV0", "LDA1",
                             "Retention", "WFS0", "ACV0"})
      app::UnregisterForm(name);
  }
  // Reads the document by its registration number, which is key 2, and leaves it as the current
  // DOCS record for the detail window to open on. The cast to a reference throws std::bad_cast if
  // ADV0 is ever registered as another kind of window.
  details::DocumentDetails& OpenAttached(const std::string& registration) {
    core::ClearRecordBuffer(kDocs);
    core::SetField(core::DOCS_registration, registration);
    core::db_io_read(kDocs, 2, 0);
    EXPECT_EQ(core::db_io_erc, 0);
    forms::Form* window = app::OpenDetailWindow("Attached Document", "ADV0", core::MainConnection);
    EXPECT_NE(window, nullptr);
    h_.Process();
    return dynamic_cast<details::DocumentDetails&>(*window);
  }
};

// Two document windows are open and the older one is used, so a command that took the document
// opened last would list the records of D000001 and fail.
TEST_F(WorkflowWindowsTest, StatusAndActionsOfTheOlderOfTwoDocumentWindows) {
  Start().Show();
  core::ClearRecordBuffer(kDocs);
  // D000002 has no workflow records of the sample.
  core::SetField(core::DOCS_registration, std::string("D000002"));
  core::db_io_read(kDocs, 2, 0);
  ASSERT_EQ(core::db_io_erc, 0);
  // Movements and the workflow record hang on the internal number, actions on file, part and
  // document number. They are copied now because opening the other document replaces the DOCS
  // record.
  const int32_t internal_no = core::FieldNumber(core::DOCS_internal_no);
  const std::string file_no = core::FieldText(core::DOCS_file_no), part_no = core::FieldText(core::DOCS_file_part_no),
                    doc_no = core::FieldText(core::DOCS_no);
  // Every movement gets the same time, so the date alone settles their order.
  auto movement = [&](core::Date date, const char* kind, const char* to, const char* left_as) {
    AddRecord(kDomv, {{core::DOMV_docintno, internal_no},
                      {core::DOMV_date, date},
                      {core::DOMV_time, std::string("1000")},
                      {core::DOMV_kind, std::string(kind)},
                      {core::DOMV_to, std::string(to)},
                      {core::DOMV_left_as, std::string(left_as)}});
  };
  // Added oldest first, while the window is expected to list the newest first: Receipt, Archived,
  // then the move to the officer.
  movement(core::Date{2026, 1, 5}, "M", "AO002", "");
  movement(core::Date{2026, 2, 1}, "M", "", "A");
  movement(core::Date{2026, 3, 1}, "R", "", "");
  // The record is added with its key alone, then read back, filled and rewritten.
  AddRecord(kDwfl, {{core::DWFL_docintno, internal_no}});
  core::ClearRecordBuffer(kDwfl);
  core::SetField(core::DWFL_docintno, internal_no);
  core::db_io_read(kDwfl, 0, 1);
  core::SetFieldArray(core::DWFL_status,
                      {std::string("Awaiting reply"), std::string(""), std::string("Escalated"), std::string("")});
  // Of the three date changes a workflow record can hold, the first alone is filled, hence the
  // single row expected in Table2.
  core::SetField(core::DWFL_old_date1, core::Date{2026, 1, 10});
  core::SetField(core::DWFL_new_date1, core::Date{2026, 2, 10});
  core::SetField(core::DWFL_authorised_by1, std::string("ADMINISTRATOR"));
  core::SetField(core::DWFL_reason1, std::string("Waiting on the survey"));
  core::db_io_rewrite(kDwfl);
  ASSERT_EQ(core::db_io_erc, 0);
  auto action = [&](core::Date due, const char* type, int32_t budgeted) {
    AddRecord(kFact, {{core::FACT_file_no, file_no},
                      {core::FACT_part_no, part_no},
                      {core::FACT_doc_no, doc_no},
                      {core::FACT_date_due, due},
                      {core::FACT_priority, int32_t{2}},
                      {core::FACT_required, std::string("Reply to the harbour board")},
                      {core::FACT_ao_no, std::string("AO002")},
                      {core::FACT_delegator, std::string("AO999")},
                      {core::FACT_type, std::string(type)},
                      {core::FACT_hours_budgeted, budgeted},
                      {core::FACT_hours_used, int32_t{1}}});
  };
  // The action due later is added first, so finding REVIEW in row 1 proves sorting by due date
  // rather than by order of entry.
  action(core::Date{2026, 5, 1}, "REPLY", 5);
  action(core::Date{2026, 4, 1}, "REVIEW", 2);

  details::DocumentDetails& older = OpenAttached("D000002");
  OpenAttached("D000001");
  // Makes sure that the newer window has really become the current document; otherwise the clicks
  // below would prove nothing.
  ASSERT_EQ(core::CurrentDocRegNo, "D000001");
  h_.Activate(older);
  h_.Click(older, older.Status->Name());
  h_.Process();
  auto* status = dynamic_cast<WorkflowStatus*>(app::LoadedForm("WFS0"));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->Caption(), "Document Workflow Status");
  // Three of these rows were added above. The attachment in row 4 was not, and comes last in a
  // list that runs from newest to oldest.
  ASSERT_GE(status->Table1->ItemCount(), 4);
  // ItemText is the first column, so SubItem(n, 2) is the third, the movement text.
  EXPECT_EQ(status->Table1->SubItem(1, 2), "Receipt");
  EXPECT_EQ(status->Table1->SubItem(2, 2), "Archived");
  EXPECT_EQ(status->Table1->SubItem(3, 2), "Moved to officer: OFFICER, R.");
  EXPECT_EQ(status->Table1->ItemText(3), core::Trim(core::DateToMaskText(core::Date{2026, 1, 5})));
  EXPECT_THAT(status->Table1->SubItem(4, 2), ::testing::StartsWith("Attached to file: " + core::TrimRight(file_no)));
  EXPECT_EQ(status->txtStatus->Text(), "Awaiting reply\r\nEscalated");
  ASSERT_EQ(status->Table2->ItemCount(), 1);
  EXPECT_EQ(status->Table2->SubItem(1, 2), "ADMINISTRATOR");
  EXPECT_EQ(status->Table2->SubItem(1, 3), "Waiting on the survey");
  // The status window has to work on the connection of the document window that opened it.
  EXPECT_EQ(status->Connection(), older.Context().Connection());

  h_.Click(older, older.Workflow->Name());
  h_.Process();
  auto* actions = dynamic_cast<ActionTable*>(app::LoadedForm("ACV0"));
  ASSERT_NE(actions, nullptr);
  EXPECT_EQ(actions->Caption(), "Action Control Table");
  ASSERT_EQ(actions->Table1->ItemCount(), 2);
  EXPECT_EQ(actions->Table1->ItemText(1), "REVIEW") << "the earliest date due first";
  EXPECT_EQ(actions->Table1->SubItem(1, 6), "AO002 - OFFICER, R.");
  EXPECT_EQ(actions->Table1->SubItem(1, 7), "AO999") << "an officer not on file keeps the number";
  EXPECT_EQ(actions->Table1->SubItem(1, 8), "2");
  EXPECT_EQ(actions->Table1->SubItem(2, 5), "Reply to the harbour board");
  actions->Window()->grab().save(QString::fromStdString((previous_dir_ / "acv0.png").string()));
  status->Window()->grab().save(QString::fromStdString((previous_dir_ / "wfs0.png").string()));
  // The watches are made while both windows are loaded, so that their state can be asked after
  // Close without going through the two pointers.
  const forms::testing::FormWatch actions_watch(*actions), status_watch(*status);
  h_.Click(*actions, "Close");
  EXPECT_FALSE(actions_watch.Loaded());
  h_.Click(*status, "Close");
  EXPECT_FALSE(status_watch.Loaded());
}

}  // namespace
}  // namespace brev::workflow
