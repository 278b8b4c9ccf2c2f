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
#include "core/field_at.h"
#include "core/index_query.h"
#include "core/raw_date.h"
#include "core/rights.h"
#include "core/session_databases.h"
#include "back_end_choice.h"
#include "records_fixture.h"
#include "testsupport/outside_needs.h"

namespace brev::results::testkit {

using core::FieldAt;
using Fields = std::initializer_list<std::pair<const core::FieldDescriptor*, core::FieldValue>>;

inline const core::FieldDescriptor kDocsInternal = FieldAt(kDocs, 24, 8, core::kFieldNumber),
                                   kDocsAbstract = FieldAt(kDocs, 109, 335), kDocsAuthor = FieldAt(kDocs, 32, 50),
                                   kDocsRegistration = FieldAt(kDocs, 588, 10), kDocsOnFile = FieldAt(kDocs, 598, 1),
                                   kDocsDated = FieldAt(kDocs, 85, 4, core::kFieldDate),
                                   kDocsFileNo = FieldAt(kDocs, 0, 20), kDocsPart = FieldAt(kDocs, 615, 4),
                                   kDocsSecurity = FieldAt(kDocs, 632, 6, core::kFieldNumber);
inline const core::FieldDescriptor kFileInternal = FieldAt(kFile, 84, 8, core::kFieldNumber),
                                   kFileNo = FieldAt(kFile, 0, 20), kFilePart = FieldAt(kFile, 1028, 4),
                                   kFileTitle1 = FieldAt(kFile, 148, 50), kFileDescription = FieldAt(kFile, 610, 65);
inline const core::FieldDescriptor kBoxInternal = FieldAt(kBox, 268, 8, core::kFieldNumber),
                                   kBoxNo = FieldAt(kBox, 0, 20), kBoxDescription = FieldAt(kBox, 40, 200);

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
    core::SearchKind = 0;
    OpenFiles({kDocs, kFile, kKwth, kAo, kDomv, kMove, kCode});
    SelectDatabase(Folder(), "std");
    OpenFiles({kBox, kBoxt, kSpce, kCont, kBxmv, kBxct});
    SelectDatabase(Folder(), "TST");
    core::SetIndexQueryCalls({
        .start = [](int32_t) -> int16_t { return 0; },
        .next = [this](int32_t* record) -> int16_t { return NextHit(*record); },
        .check = [this](char* text) -> int16_t { return Check(text); },
    });
  }
  void SetUp() override {
    if (Skipped()) BREV_SKIP_MISSING(::brev::testsupport::kNoPgServer);
  }
  ~WalkFixture() override {
    core::SetIndexQueryCalls({});
    core::SetShortDatePatternSource(nullptr);
    core::SecurityUnrestricted = false;
  }

  // index_next over `hits`: the next member after `record`, 0 and -1 at the end.
  int16_t NextHit(int32_t& record) {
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
    checked.push_back(text);
    if (check_code != 0) return check_code;
    return std::string(text).find(word) != std::string::npos ? 1 : 0;
  }

  static std::string Eight(int32_t n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08d", n);
    return digits;
  }
  static void Document(int32_t n, const std::string& abstract, Fields more = {}) {
    AddRecord(kDocs, {{&kDocsInternal, Eight(n)}, {&kDocsAbstract, abstract}, {&kDocsAuthor, std::string("SMITH")},
                   {&kDocsRegistration, "R" + std::to_string(n)}, {&kDocsOnFile, std::string("N")},
                   {&kDocsDated, core::FieldValue{}}});
    if (more.size() == 0) return;
    core::SetField(kDocsInternal, Eight(n));
    core::db_io_read(kDocs, 1, 1);
    for (const auto& [field, value] : more) core::SetField(*field, value);
    core::db_io_rewrite(kDocs);
  }
  static void FileFolder(int32_t n, const std::string& title) {
    AddRecord(kFile, {{&kFileInternal, Eight(n)}, {&kFileNo, "F-" + std::to_string(n)}, {&kFilePart, std::string("0001")},
                   {&kFileTitle1, title}, {&kFileDescription, std::string("about ") + title}});
  }
  static void Box(int32_t n, const std::string& description) {
    AddRecord(kBox, {{&kBoxInternal, Eight(n)}, {&kBoxNo, "B-" + std::to_string(n)}, {&kBoxDescription, description}});
  }

  std::vector<int32_t> hits;
  std::string word = "ROSE";
  int16_t check_code = 0;
  int next_calls = 0;
  std::vector<std::string> checked;
};

}  // namespace brev::results::testkit
