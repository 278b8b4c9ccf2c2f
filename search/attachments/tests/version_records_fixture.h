// The version control on a records database of its own: SQLite in the
// fixture's folder, or, in a test program built with RECORDS_TEST_POSTGRES,
// a database on the PostgreSQL test server. ATTS, VERS and COMP are open and
// the component store lies in the record layer's file store (the working
// directory), as the write-back reaches it on either back end.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "component_store_files.h"
#include "attachments/version_control.h"
#include "back_end_choice.h"
#include "core/form_helpers.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "forms/testing/harness.h"
#include "paths/paths.h"
#include "records_fixture.h"
#include "testsupport/outside_needs.h"

namespace brev::attachments::testing {

class VersionRecordsFixture : public core::testkit::BackEndChoice, public core::testkit::RecordsFixture, public ComponentStoreFiles {
 protected:
  void SetUp() override {
    if (Skipped()) BREV_SKIP_MISSING(::brev::testsupport::kNoPgServer);
    namespace fs = std::filesystem;
    const fs::path program = dir_ / "c" / "PROG";
    core::InstallFormServices();  // messages through the scripted boxes
    previous_dir_ = fs::current_path();
    fs::current_path(program);
    fs::create_directories(program / "images");
    fs::create_directories(program / "tmp");
    core::ImageDir = "images\\";
    core::ComponentStoreDir = "C:\\PROG\\images\\";
    core::TempDir = "C:\\PROG\\tmp\\";
    core::RelationalBackEnd = -1;  // the record store is a SQL back end either way
    OpenFiles({kAtts, kVers, kComp});
    versions_.InitVersionControl(0, true);
    core::ComponentStoreDir = "C:\\PROG\\images\\";
    image_folder_ = (program / "images").string();
    ids_ = image_folder_ + "/ids";
  }
  void TearDown() override {
    if (!previous_dir_.empty()) std::filesystem::current_path(previous_dir_);
  }

  forms::testing::Harness h_;
  std::filesystem::path previous_dir_;
  VersionControl versions_;
};

}  // namespace brev::attachments::testing
