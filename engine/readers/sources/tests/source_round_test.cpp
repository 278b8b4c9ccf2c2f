// A round through the real lower layers: one index with every local outside
// source (DMS items, mail-store messages and attachments, Notes notes,
// contacts) and a PDF read through the PDF module, built by CREATE; then a
// document of each opened by name, read line by line and closed, leaving no
// work file behind.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>

#include "../../../query/browse/tests/browse_test_support.h"
#include "engine/readers/act_source.h"
#include "engine/readers/dms_source.h"
#include "engine/readers/mail_store_source.h"
#include "engine/readers/notes_source.h"
#include "engine/readers/pdf_module.h"
#include "mail_maker.h"
#include "module_test_support.h"
#include "pdf_fixture.h"
#include "registry/registry.h"
#include "testsupport/temp_dir.h"

namespace brev::engine {
namespace {
namespace fs = std::filesystem;

void Run_Sql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

class SourceRoundTest : public testing::BrowseFixture {
 protected:
  void SetUp() override {
    BrowseFixture::SetUp();
    for (const char* folder : {"STORE", "MAIL/cur", "MAIL/new", "NOTES", "CLIENT", "ACT"})
      fs::create_directories(root_ / folder);
    Write("IDX/TARQ.CFG", "VERSION 6\r\nFORMATS ASCII ZIP PDF\r\nUNDER D:\\\r\nPDF DOCS\\*.PDF\r\n");
    Write("DOCS/REPORT.PDF", vendral::testing::Pdf_Bytes({{{"annual kelp harvest"}}, {}, {}}));
    Write("STORE/MEMO.TXT", "dredging memo\r\n");
    Write("IDX/TARQ.DMS", "ROOT D:\\STORE\r\n");
    Write("MAIL/cur/1700000002.M2P2.host:2,S", testing::With_Attachments());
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
    testing::Use_Engine_Folder(BRIDGE_FOLDER);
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
  std::string Whole_Text(const std::string& name) {
    std::int32_t lines = 0;
    std::int16_t format = 0;
    char shown[256] = {};
    const std::int16_t handle = Open_Unfound_Document(name.c_str(), &lines, &format, shown, buffer_);
    EXPECT_GE(handle, 2) << name << ": " << buffer_;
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

TEST_F(SourceRoundTest, ADocumentOfEverySourceOpensByNameAndLeavesNoWorkFile) {
  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  Open_Database_Worker("D:\\IDX", false);
  std::map<std::string, std::string> names;  // a word each source's document holds -> its name
  for (const auto& [number, name] : Catalogue()) {
    if (name.rfind("DMS: ", 0) == 0) names["dredging"] = name;
    if (name.rfind("INET: Plans    [", 0) == 0) names["see the plan"] = name;
    if (name.rfind("INET: Plans (plan.txt)", 0) == 0) names["in two lines"] = name;
    if (name.find("(A.TXT)") != std::string::npos) names["zebra in the pack"] = name;
    if (name.rfind("notes://", 0) == 0) names["buoy inspection"] = name;
    if (name.rfind("D:\\ACT\\C.ADB    [K1]", 0) == 0) names["Pilotage Board"] = name;
    if (name.find("REPORT.PDF") != std::string::npos) names["annual kelp harvest"] = name;
  }
  ASSERT_EQ(names.size(), 7u) << ::testing::PrintToString(Catalogue());
  for (const auto& [word, name] : names) EXPECT_NE(Whole_Text(name).find(word), std::string::npos) << name;
  EXPECT_TRUE(fs::is_empty(temporary_.path())) << "every work file and saved attachment is gone";
}

}  // namespace
}  // namespace brev::engine
