// Records of the three lists in a temporary database (or one of its own on
// the PostgreSQL test server, see back_end_choice.h), an index whose hits
// and re-check the test decides, and the session of an unrestricted user.
#pragma once

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_at.h"
#include "core/index_query.h"
#include "core/raw_date.h"
#include "core/rights.h"
#include "core/session_databases.h"
#include "back_end_choice.h"
#include "records_fixture.h"
#include "testsupport/outside_needs.h"

namespace brev::results::testkit {

using Fields = std::initializer_list<std::pair<const core::FieldDescriptor*, core::FieldValue>>;

// Tests steer a walk through the members: `hits` decides what the index answers, `word` and
// `check_code` what the re-check answers, while `next_calls` and `checked` record what the walk
// asked for.
class WalkFixture : public core::testkit::BackEndChoice, public core::testkit::RecordsFixture {
 protected:
  WalkFixture() {
    core::SetShortDatePatternSource([] { return std::string("dd/MM/yyyy"); });
    SetValue("DATABASENAME", "TEST");
    core::SetDefaultFileCaptions();
    core::SetDefaultDocumentCaptions();
    core::SetDefaultBoxCaptions();
    core::DocumentHideFlags.assign(31, "");
    core::FileHideFlags.assign(21, "");
    core::SecurityUnrestricted = true;
    // Any value but kGlobalSearch (6) keeps the walk out of the global search's state.
    core::SearchKind = 0;
    OpenFiles({kDocs, kFile, kKwth, kAo, kDomv, kMove, kCode});
    SelectDatabase(Folder(), "std");
    OpenFiles({kBox, kBoxt, kSpce, kCont, kBxmv, kBxct});
    SelectDatabase(Folder(), "TST");
    // The stubs read the members at each call, so a test may change `hits`, `word` or `check_code`
    // after construction.
    core::SetIndexQueryCalls({
        .start = [](int32_t) -> int16_t { return 0; },
        .next = [this](int32_t* record) -> int16_t { return NextHit(*record); },
        .check = [this](char* text) -> int16_t { return Check(text); },
    });
  }
  void SetUp() override {
    if (Skipped()) BREV_SKIP_MISSING(::brev::testsupport::kNoPgServer);
  }
  // The index calls hold `this` and the other settings outlive the object, so they are undone
  // here, before a later test can reach a destroyed fixture.
  ~WalkFixture() override {
    core::SetIndexQueryCalls({});
    core::SetShortDatePatternSource(nullptr);
    core::SecurityUnrestricted = false;
  }

  // index_next over `hits`: the next member after `record`, 0 and -1 at the end.
  int16_t NextHit(int32_t& record) {
    // Counts the call that answers the end too: stepping through five hits until -1 takes six
    // calls. The scan takes the first larger entry in vector order, so `hits` must rise; with {3,
    // 1} a walk from 0 gets 3 and never 1.
    ++next_calls;
    for (int32_t hit : hits)
      if (hit > record) {
        record = hit;
        return 0;
      }
    record = 0;
    return -1;
  }
  // The re-check: records whose text holds `word` pass, those in `failing_check` answer its code.
  int16_t Check(const char* text) {
    // Kept before any verdict, so texts that are refused or answered with an error are listed as
    // well.
    checked.push_back(text);
    // A nonzero code answers for every record, whatever its text; a negative one is what the walk
    // takes as a re-check error.
    if (check_code != 0) return check_code;
    return std::string(text).find(word) != std::string::npos ? 1 : 0;
  }

  // Pads to at least eight digits, 7 becoming "00000007"; a nine-digit number is not cut and would
  // no longer fit the 8-digit key.
  static std::string Eight(int32_t n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08d", n);
    return digits;
  }
  // Values in `more` win over the defaults: Document(1, "ROSE", {registration "R-B"}) is first
  // stored with R1, then rewritten with R-B, its author still SMITH.
  static void Document(int32_t n, const std::string& abstract, Fields more = {}) {
    AddRecord(kDocs, {{&core::DOCS_internal_no, Eight(n)},
                      {&core::DOCS_abstract, abstract},
                      {&core::DOCS_author, std::string("SMITH")},
                      {&core::DOCS_registration, "R" + std::to_string(n)},
                      {&core::DOCS_on_file, std::string("N")},
                      {&core::DOCS_date, core::FieldValue{}}});
    if (more.size() == 0) return;
    // The stored record is read back by its number first, so that the rewrite changes the fields
    // in `more` and keeps the rest.
    core::SetField(core::DOCS_internal_no, Eight(n));
    core::db_io_read(kDocs, 1, 1);
    for (const auto& [field, value] : more) core::SetField(*field, value);
    core::db_io_rewrite(kDocs);
  }
  static void FileFolder(int32_t n, const std::string& title) {
    // Fields holds pointers to descriptors, so this one needs a named local that lives until
    // AddRecord returns.
    const core::FieldDescriptor first_description = core::FieldElement(core::FILE_description, 0);
    AddRecord(kFile, {{&core::FILE_internal_no, Eight(n)},
                      {&core::FILE_no, "F-" + std::to_string(n)},
                      {&core::FILE_part_no, std::string("0001")},
                      {&core::FILE_title1, title},
                      {&first_description, std::string("about ") + title}});
  }
  static void Box(int32_t n, const std::string& description) {
    AddRecord(kBox, {{&core::BOX_internal_no, Eight(n)},
                     {&core::BOX_no, "B-" + std::to_string(n)},
                     {&core::BOX_description, description}});
  }

  std::vector<int32_t> hits;
  // Matched with letter case, anywhere in the text: "rose" does not pass for ROSE.
  std::string word = "ROSE";
  int16_t check_code = 0;
  int next_calls = 0;
  std::vector<std::string> checked;
};

}  // namespace brev::results::testkit
