// The search program on a copy of the sample installation whose component
// store the record layer can reach (the record layer follows no link, so the
// images lie in the program folder here and the installation links to them),
// with ATTS, VERS and COMP open and the version control set up. `Base`
// starts the program: the store's records alone (StoreProgramFixture, for
// the store's own tests, which set up a version control of their own) or the
// whole program with its windows (AppFixture, whose windows share the
// program's version control: version_windows_fixture.h).
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "attachments/image_numbers.h"
#include "attachments/version_control.h"
#include "component_store_files.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "layouts/record_file.h"
#include "paths/paths.h"
#include "store_program_fixture.h"

namespace brev::attachments::testing {

template <typename Base>
class VersionStoreFixtureOn : public Base, public ComponentStoreFiles {
 protected:
  // `versions`: the version control under test (the fixture's own when none).
  explicit VersionStoreFixtureOn(VersionControl* versions = nullptr) : versions_(versions ? *versions : own_) {}

  void SetUp() override {
    namespace fs = std::filesystem;
    const fs::path installation = this->program_dir_.parent_path();
    fs::remove(this->program_dir_ / "images");
    fs::rename(installation / "images", this->program_dir_ / "images");
    fs::create_symlink("PROG/images", installation / "images");
    this->Start();
    if (this->HasFatalFailure()) return;
    for (RecordFile file : {kAtts, kVers, kComp}) {
      core::db_io_close(file);
      core::db_io_open(file, "");
      if (core::db_io_erc != 0) core::db_io_create(file, "");
      ASSERT_EQ(core::db_io_erc, 0);
    }
    versions_.InitVersionControl(0, true);
    image_folder_ = paths::ToPosix(core::ComponentStoreDir);
    ids_ = image_folder_ + "/ids";
  }

  // The internal number of the sample's first document on key 1 (0 when none).
  static int32_t FirstDocument() {
    core::ClearRecordBuffer(kDocs);
    core::db_io_start(kDocs, 1, 0, 1);
    core::db_io_next(kDocs, 1);
    const int32_t document = core::db_io_erc == 0 ? core::FieldNumber(core::DOCS_internal_no) : 0;
    core::db_io_endstart(kDocs);
    return document;
  }

  VersionControl own_;
  VersionControl& versions_;
};

// The store's own tests on the sample.
using VersionStoreFixture = VersionStoreFixtureOn<StoreProgramFixture>;

}  // namespace brev::attachments::testing
