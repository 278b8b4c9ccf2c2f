// The search program on a copy of the sample installation whose component
// store the record layer can reach (the record layer follows no link, so the
// images lie in the program folder here and the installation links to them),
// with ATTS, VERS and COMP open and the version control set up.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app_fixture.h"
#include "attachments/image_numbers.h"
#include "component_store_files.h"
#include "attachments/version_control.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "layouts/record_file.h"
#include "paths/paths.h"

namespace brev::attachments::testing {

class VersionStoreFixture : public app::testing::AppFixture, public ComponentStoreFiles {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    const fs::path installation = program_dir_.parent_path();
    fs::remove(program_dir_ / "images");
    fs::rename(installation / "images", program_dir_ / "images");
    fs::create_symlink("PROG/images", installation / "images");
    Start();
    for (RecordFile file : {kAtts, kVers, kComp}) {
      core::db_io_close(file);
      core::db_io_open(file, "");
      if (core::db_io_erc != 0) core::db_io_create(file, "");
      ASSERT_EQ(core::db_io_erc, 0);
    }
    InitVersionControl(0, true);
    image_folder_ = paths::ToPosix(core::ComponentStoreDir);
    ids_ = image_folder_ + "/ids";
    ImageNumberWaitLimit = std::chrono::milliseconds{30000};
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
};

}  // namespace brev::attachments::testing
