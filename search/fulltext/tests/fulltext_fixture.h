// The search program on a copy of the sample installation for the full-text
// windows: the engine folder, the engine database folder of GENERAL and the
// temporary folder above the program folder (the program runs under the
// launcher), attachment rows added to GENERAL; on the real engine or on the
// recording double.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app_fixture.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/session.h"
#include "engine_double.h"
#include "fulltext/register_fulltext.h"
#include "fulltext/tarq_session.h"
#include "fulltext/text_search_window.h"
#include "layouts/record_file.h"
#include "paths/paths.h"

namespace brev::fulltext::testing {

namespace fs = std::filesystem;

class FullTextFixture : public app::testing::AppFixture {
 protected:
  FullTextFixture() {
    for (const char* folder : {"TARQ", "MISC/TARQ/GENERAL", "TMP"}) fs::create_directories(dir_.path() / folder);
    std::ofstream(dir_.path() / "OS.DAZ") << "";
    RegisterFullTextForms();
    main_ = &Start();
    TarqInstanceOpen = TarqDatabaseOpen = 0;
    for (RecordFile file : {kAtts, kComp}) {
      core::db_io_open(file, "");
      if (core::db_io_erc == IO_NO_FILE) core::db_io_create(file, "");
    }
  }
  ~FullTextFixture() override { app::UnregisterForm("frmSearch"); }

  // One attachment of a document of GENERAL with one component.
  static void Attachment(int32_t document, int32_t attachment, int32_t version, const std::string& stored,
                         const std::string& source, int32_t security = 0) {
    core::ClearRecordBuffer(kAtts);
    core::SetField(core::ATTS_docintno, document);
    core::SetField(core::ATTS_no, attachment);
    core::SetField(core::ATTS_sec, security);
    core::db_io_add(kAtts);
    ASSERT_EQ(core::db_io_erc, 0);
    Component(document, attachment, version, stored, source);
  }
  static void Component(int32_t document, int32_t attachment, int32_t version, const std::string& stored,
                        const std::string& source) {
    core::ClearRecordBuffer(kComp);
    core::SetField(core::COMP_docintno, document);
    core::SetField(core::COMP_att_no, attachment);
    core::SetField(core::COMP_ver_no, version);
    core::SetField(core::COMP_no, 1);
    core::SetField(core::COMP_filename, stored);
    core::SetField(core::COMP_original_name, source);
    core::db_io_add(kComp);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  // The SQL data source of the sample's records, as the installation sets it
  // up, on the SQLite back end.
  void UseSqlDataSource() {
    std::ofstream(dir_.path() / "data" / "install.ini") << "[Installation]\nFallbackPassword=test-only\n";
    fs::permissions(dir_.path() / "data" / "install.ini", fs::perms::owner_read | fs::perms::owner_write);
    std::ofstream(program_dir_ / "BREVWIN.INI") << "[SQL xewcpbd7]\nEngine=SQLite\nDatabase=data\\general\\records.db\n";
    Set("DB_ENGINE", "S");
  }
  // The Windows form of a folder of the test.
  std::string Windows(const std::string& relative) const {
    return paths::ToWindows((dir_.path() / relative).string());
  }

  TextSearch& OpenSearch() {
    h_.Click(*main_, "doctarq");
    auto* form = dynamic_cast<TextSearch*>(forms::Forms().FindByName("frmSearch"));
    EXPECT_NE(form, nullptr);
    return *form;
  }
  void Find(TextSearch& form, const std::string& words) {
    h_.Type(form, "txtSearch", words, 0);
    h_.Click(form, "cmdall", 0);
  }

  app::SearchMenu* main_ = nullptr;
};

class FullTextOnDouble : public FullTextFixture {
 protected:
  EngineDouble engine_;
};

}  // namespace brev::fulltext::testing
