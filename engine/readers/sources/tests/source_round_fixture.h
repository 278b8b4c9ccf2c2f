// The fixture of the rounds through the real lower layers: an index whose
// rules name every local outside source (DMS items, a mail store with a
// message and its attachments, a Notes database, a contact database) and a
// PDF read through the PDF module; the bridges are those built beside the
// engine, and work files go to a temporary folder of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "../../../query/browse/tests/browse_test_support.h"
#include "engine/readers/sources/act_source.h"
#include "engine/readers/sources/dms_source.h"
#include "engine/readers/sources/mail_store_source.h"
#include "engine/readers/sources/notes_source.h"
#include "engine/readers/sources/pdf_module.h"
#include "mail_maker.h"
#include "module_test_support.h"
#include "pdf_fixture.h"
#include "registry/registry.h"
#include "testsupport/temp_dir.h"

namespace brev::engine::testing {

inline void Run_Sql(const std::filesystem::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

class SourceRoundFixture : public BrowseFixture {
 protected:
  void SetUp() override {
    BrowseFixture::SetUp();
    Write_Sources();
    Use_Engine_Folder(BRIDGE_FOLDER);
  }
  // (Re)writes the documents, stores and rules files of every source.
  void Write_Sources() {
    std::filesystem::remove(root_ / "NOTES" / "A.NSF");
    std::filesystem::remove(root_ / "ACT" / "C.ADB");
    for (const char* folder : {"STORE", "MAIL/cur", "MAIL/new", "NOTES", "CLIENT", "ACT"})
      std::filesystem::create_directories(root_ / folder);
    Write("IDX/TARQ.CFG", "VERSION 6\r\nFORMATS ASCII ZIP PDF\r\nUNDER D:\\\r\nPDF DOCS\\*.PDF\r\n");
    Write("DOCS/REPORT.PDF", vendral::testing::Pdf_Bytes({{{"annual kelp harvest"}}, {}, {}}));
    Write("STORE/MEMO.TXT", "dredging memo\r\n");
    Write("IDX/TARQ.DMS", "ROOT D:\\STORE\r\n");
    Write("MAIL/cur/1700000002.M2P2.host:2,S", With_Attachments());
    Write("IDX/TARQ.MAL", "STORE Box = D:\\MAIL\r\n");
    Write("CLIENT/libnnotes.so", "");
    Write("CLIENT/libjs32.so", "");
    registry::WriteValue(registry::Root::Machine, "SOFTWARE\\Lotus\\Notes", "Path", "D:\\CLIENT");
    Run_Sql(root_ / "NOTES" / "A.NSF",
            "CREATE TABLE notes(id INTEGER PRIMARY KEY, unid TEXT, modified INTEGER, content TEXT);"
            "CREATE TABLE fields(note INTEGER, name TEXT, value TEXT);"
            "INSERT INTO notes VALUES (1, 'U1', 1519345664, 'buoy inspection');");
    Write("IDX/TARQ.NOT", "[NotesRule0]\r\nNSFfilescount=1\r\nNSFfile0=D:\\NOTES\\A.NSF\r\n");
    Run_Sql(root_ / "ACT" / "C.ADB",
            "CREATE TABLE info(multiuser INTEGER); INSERT INTO info VALUES (0);"
            "CREATE TABLE fields(number INTEGER PRIMARY KEY, label TEXT); INSERT INTO fields VALUES (4, 'Company');"
            "CREATE TABLE contacts(id TEXT PRIMARY KEY); INSERT INTO contacts VALUES ('K1');"
            "CREATE TABLE contact_values(contact TEXT, number INTEGER, kind INTEGER, value TEXT);"
            "INSERT INTO contact_values VALUES ('K1', 4, 1, 'Pilotage Board');"
            "CREATE TABLE history(contact TEXT, position INTEGER, date TEXT, type INTEGER, text TEXT, attachment TEXT);");
    Write("IDX/TARQ.ACT", "[D:\\ACT\\C.ADB]\r\nFields=4\r\n");
  }
  void TearDown() override {
    BrowseFixture::TearDown();
    Unload_DMS_Module();
    Unload_Mail_Store_Module();
    Unload_Lotus_Notes_Bridge();
    Unload_ACT_Object();
    Unload_PDF_Module();
    State().engine_folder.clear();
  }
  // The document's display lines, one per line; empty when it does not open.
  std::string Whole_Text(const std::string& name) {
    std::int32_t lines = 0;
    std::int16_t format = 0;
    char shown[256] = {};
    const std::int16_t handle = Open_Unfound_Document(name.c_str(), &lines, &format, shown, buffer_);
    if (handle < 2) return {};
    std::string text;
    for (std::int32_t n = 1; n <= lines; ++n) {
      char line[256] = {};
      Get_Document_Line(handle, n, line, buffer_);
      text += std::string(line) + "\n";
    }
    Close_Document(handle, buffer_);
    EXPECT_STREQ(buffer_, "") << name;
    return text;
  }

  testsupport::TempDir machine_, temporary_;
  testsupport::ScopedEnv machine_root_{"BREVWIN_REGISTRY_MACHINE", machine_.path().string()};
  testsupport::ScopedEnv temporary_root_{"TMPDIR", temporary_.path().string()};
};

}  // namespace brev::engine::testing
