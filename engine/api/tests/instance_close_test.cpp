// Close_Instance as a host meets it, through libombrel.so loaded by name:
// what the close leaves in the modules and bridges the instance loaded and
// in the session, none of which goes away with the instance's own state.
// The engine folder holds the recording PDF and access modules, the
// recording SQL and Notes bridges and the viewer.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/frame/index_config.h"
#include "engine/frame/ombrel.h"
#include "ipcstore/testing/private_session.h"
#include "module_test_support.h"
#include "ombrel_exports.h"
#include "paths/paths.h"
#include "registry/registry.h"
#include "testsupport/temp_dir.h"
#include "winmsg/winmsg.h"

namespace brev::engine {
namespace {

namespace fs = std::filesystem;

using Buffer = testing::Message_Buffer;
using testing::Message_Text;
using testing::Module_Folder;
using testing::Recorded_Calls;

constexpr std::int16_t kNextUnfoundFormatCode = 31;
constexpr std::int16_t kNextUnfoundFlagsCode = 107;
constexpr char kRedirectorClass[] = "TARQ-WFW-REDIRECTOR";

class InstanceCloseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(session_.id().empty());
    fs::create_directories(Engine_File("VIEWER32"));
    fs::copy_file(Module_Folder("pdf_whole") + "/libpemrick.so", Engine_File("libpemrick.so"));
    fs::copy_file(Module_Folder("ext_whole") + "/libtarqex32.so", Engine_File("libtarqex32.so"));
    fs::copy_file(Module_Folder("sql_bridge") + "/libtarqsql.so", Engine_File("libtarqsql.so"));
    fs::copy_file(Module_Folder("notes_bridge") + "/libtarqln.so", Engine_File("libtarqln.so"));
    fs::copy_file(KVVAPI_LIBRARY, Engine_File("VIEWER32/libkvvapi.so"));
    Buffer buffer;
    TInstanceInfo info{};
    engine_.Init_Instance(0, (Engine_File("") + "/").c_str(), &info, &instance_, buffer);
    ASSERT_EQ(Message_Text(buffer), "");
  }
  // A second close of the same instance does nothing.
  void TearDown() override { Close(); }

  std::string Engine_File(const std::string& name) const { return (temp_.path() / "ENGINE" / name).string(); }

  void Multiplex(std::int16_t code, intptr_t value) {
    Buffer buffer;
    intptr_t unused = 0;
    engine_.Tarq_Multiplex(code, &value, &unused, buffer);
  }

  // Opens a document outside any index in a slot; its handle.
  std::int16_t Open_Named(const std::string& name, std::int32_t* lines = nullptr) {
    Buffer buffer;
    std::int32_t line_count = 0;
    std::int16_t format = 0;
    char shown[256] = {};
    const std::int16_t handle = engine_.Open_Unfound_Document(name.c_str(), &line_count, &format, shown, buffer);
    EXPECT_EQ(Message_Text(buffer), "") << name;
    if (lines != nullptr) *lines = line_count;
    return handle;
  }

  // Writes a file and opens it, its format told by its bytes.
  std::int16_t Open_Unfound(const std::string& name, const std::string& content, std::int32_t* lines = nullptr) {
    const fs::path file = temp_.path() / name;
    std::ofstream(file, std::ios::binary) << content;
    return Open_Named(file.string(), lines);
  }

  // Opens a document of a module or bridge by its name in that format.
  std::int16_t Open_Bridged(std::int16_t format, const std::string& name) {
    Multiplex(kNextUnfoundFormatCode, format);
    return Open_Named(name);
  }

  void Close() {
    Buffer buffer;
    engine_.Close_Instance(buffer);
  }

  const ipcstore::testing::PrivateSession session_;
  testsupport::TempDir temp_;
  testing::Ombrel_Exports engine_;
  std::int16_t instance_ = 0;
};

TEST_F(InstanceCloseTest, EveryOpenDocumentIsClosedBeforeItsModuleIsFinalised) {
  for (const char* name : {"ONE.PDF", "TWO.PDF"}) ASSERT_GT(Open_Unfound(name, "%PDF-1.4 a page"), 0) << name;
  for (const char* name : {"EXT:DOC1", "EXT:DOC2"}) ASSERT_GT(Open_Bridged(format::kExternal, name), 0) << name;
  const Recorded_Calls pdf(Engine_File("libpemrick.so"), "Recorded_PDF_Calls", "Clear_PDF_Calls");
  const Recorded_Calls external(Engine_File("libtarqex32.so"), "Recorded_External_Calls", "Clear_External_Calls");
  ASSERT_TRUE(pdf.Loaded());
  ASSERT_TRUE(external.Loaded()) << "Init_Instance binds the access module";
  pdf.Clear();
  external.Clear();
  Close();
  const std::string finalised = "Ext_Finalize " + std::to_string(instance_) + "\n";
  EXPECT_EQ(pdf.Text(), "Ext_Close_Document 24\nExt_Close_Document 24\n" + finalised);
  EXPECT_EQ(external.Text(), "Ext_Close_Document 5\nExt_Close_Document 5\n" + finalised + "Ext_Prepare_For_WEP\n");
}

TEST_F(InstanceCloseTest, TheViewerAndItsRedirectorWindowGo) {
  Multiplex(kNextUnfoundFlagsCode, rule_flag::kWysiwyg);
  std::int32_t lines = 0;
  ASSERT_GT(Open_Unfound("MEMO.TXT", "a memo outside the index\n", &lines), 0);
  ASSERT_LT(lines, 0) << "the memo is shown in the viewer";
  ASSERT_NE(winmsg::FindWindow(kRedirectorClass, ""), 0);
  Close();
  EXPECT_EQ(winmsg::FindWindow(kRedirectorClass, ""), 0);
}

TEST_F(InstanceCloseTest, TheSqlBridgeIsShutDownAfterItsRecordIsClosed) {
  ASSERT_GT(Open_Bridged(format::kSql, "LETTERS:7"), 0);
  const Recorded_Calls calls(Engine_File("libtarqsql.so"), "Recorded_SQL_Calls", "Clear_SQL_Calls");
  ASSERT_EQ(calls.Text(), "SQL_OpenSQLRecord 2 LETTERS:7\n");
  calls.Clear();
  Close();
  EXPECT_EQ(calls.Text(), "SQL_CloseRecord 2\nSQL_ShutDown 2\n");
}

TEST_F(InstanceCloseTest, TheNotesBridgeEndsItsSession) {
  // The bridge is bound only where the registry names a Notes client.
  const testsupport::ScopedEnv machine("BREVWIN_REGISTRY_MACHINE", (temp_.path() / "MACHINE").string());
  fs::create_directories(temp_.path() / "CLIENT");
  for (const char* file : {"libnnotes.so", "libjs32.so"}) std::ofstream(temp_.path() / "CLIENT" / file).flush();
  registry::WriteValue(registry::Root::Machine, "SOFTWARE\\Lotus\\Notes", "Path",
                       paths::ToWindows((temp_.path() / "CLIENT").string()));
  ASSERT_GT(Open_Bridged(format::kNotes, "notes://Hub-Acme/D:/NOTES/A.NSF?id=2"), 0);
  const Recorded_Calls calls(Engine_File("libtarqln.so"), "Recorded_Notes_Calls", "Clear_Notes_Calls");
  ASSERT_EQ(calls.Text(), "Call_OpenSession\nOpenDatabaseByServer D:/NOTES/A.NSF\nCloseDatabase 1\n");
  calls.Clear();
  Close();
  EXPECT_EQ(calls.Text(), "Ext_Prepare_For_WEP\n");
}

}  // namespace
}  // namespace brev::engine
