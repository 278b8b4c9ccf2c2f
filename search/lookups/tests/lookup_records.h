// FILE and DOCS fixtures for the page tests, written through the real record
// layer: SQLite in a temporary folder, or (RECORDS_TEST_POSTGRES) a database
// of its own on the test server. Records with security code 2 are withheld
// from the user; code 1 is granted.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/dictionary_fields.h"
#include "core/rights.h"
#include "core/title_keys.h"
#include "lookups/page_table.h"
#include "layouts/record_file.h"
#include "lookups/visible_scan.h"
#include "back_end_choice.h"
#include "records_fixture.h"
#include "testsupport/outside_needs.h"

namespace brev::lookups::testing {

class LookupRecords : public core::testkit::BackEndChoice, public core::testkit::RecordsFixture {
 protected:
  static constexpr int32_t kWithheld = 2;

  void SetUp() override {
    if (Skipped()) BREV_SKIP_MISSING(::brev::testsupport::kNoPgServer);
    OpenFiles({kCode, kDocs, kFile});
    core::SecurityUnrestricted = false;
    core::AllowedSecurityList.Reset();
    core::AllowedSecurityList.bookmarks.push_back(1);
    core::AllowedSecurityList.codes.push_back("OPEN");
  }
  void TearDown() override { core::AllowedSecurityList.Reset(); }

  struct Folder {
    std::string number, part;
    int32_t security = 0;
    std::string old_series;
    std::string titles[4];
    std::string disposition = "D1";
    int32_t internal_no = 0;
  };
  // Adds a folder with its title keys made as the maintenance programs make them.
  // Internal numbers are unique (key 2): unless given, each folder takes the next.
  void AddFolder(const Folder& f) {
    core::ClearRecordBuffer(kFile);
    using namespace core;
    SetField(FILE_no, f.number);
    SetField(FILE_part_no, f.part);
    SetField(FILE_sec, f.security);
    SetField(FILE_old_series_no, f.old_series);
    SetField(FILE_internal_no, f.internal_no != 0 ? f.internal_no : ++last_internal_no_);
    const auto& titles = FILE_title_rows;
    const auto& prefixes = FILE_title_key_rows;
    for (int level = 0; level < 4; ++level) {
      SetField(*titles[level], f.titles[level]);
      SetField(*prefixes[level], MakeTitleKeys(f.titles[level]).prefix);
    }
    for (const FieldDescriptor* field : {&FILE_disposition, &FILE_l1key_disposition, &FILE_l12key_disposition})
      SetField(*field, f.disposition);
    SetField(FILE_l1key_title1, MakeTitleKeys(f.titles[0]).normalised);
    SetField(FILE_l12key_title1, MakeTitleKeys(f.titles[0]).normalised);
    SetField(FILE_l12key_title2, MakeTitleKeys(f.titles[1]).normalised.substr(0, 49));
    db_io_add(kFile);
    ASSERT_EQ(db_io_erc, 0) << f.number << "/" << f.part;
  }

  struct Document {
    std::string number;
    int32_t security = 0;
    std::string on_file;  // "Y", "N" or blank
    std::string folder, part;
    int32_t attachments = 0;
    std::string abstract;
  };
  void AddDocument(const Document& d) {
    using namespace core;
    ClearRecordBuffer(kDocs);
    SetField(DOCS_registration, d.number);
    SetField(DOCS_internal_no, ++last_internal_no_);
    SetField(DOCS_sec, d.security);
    SetField(DOCS_on_file, d.on_file);
    SetField(DOCS_file_no, d.folder);
    SetField(DOCS_file_part_no, d.part);
    SetField(DOCS_attachment_count, d.attachments);
    SetField(DOCS_abstract, d.abstract);
    SetField(DOCS_author, std::string("Author of ") + d.number);
    SetField(DOCS_date, Date{2024, 3, 5});
    db_io_add(kDocs);
    ASSERT_EQ(db_io_erc, 0) << d.number;
  }

  // Column `column` of every row, joined by blanks.
  static std::string Column(const PageTable& page, int column) {
    std::string out;
    for (int r = 1; r <= page.Rows(); ++r) out += (r > 1 ? " " : "") + page.Cell(r, column);
    return out;
  }

  int32_t last_internal_no_ = 1000;
};

}  // namespace brev::lookups::testing
