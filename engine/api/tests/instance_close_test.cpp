// Close_Instance as a host meets it, through libombrel.so loaded by name:
// what the close leaves in the modules the instance loaded and in the
// session, none of which goes away with the instance's own state. The
// engine folder holds the recording PDF and access modules and the viewer.
#include <dlfcn.h>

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
#include "testsupport/temp_dir.h"
#include "winmsg/winmsg.h"

namespace brev::engine {
namespace {

namespace fs = std::filesystem;

using Buffer = testing::Message_Buffer;
using testing::Message_Text;
using testing::Module_Folder;
using testing::Recorded_Calls;

constexpr std::int16_t kNextUnfoundFlagsCode = 107;
constexpr char kRedirectorClass[] = "TARQ-WFW-REDIRECTOR";

class InstanceCloseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(session_.id().empty());
    fs::create_directories(Engine_File("VIEWER32"));
    fs::copy_file(Module_Folder("pdf_whole") + "/libpemrick.so", Engine_File("libpemrick.so"));
    fs::copy_file(Module_Folder("ext_whole") + "/libtarqex32.so", Engine_File("libtarqex32.so"));
    fs::copy_file(KVVAPI_LIBRARY, Engine_File("VIEWER32/libkvvapi.so"));
    Buffer buffer;
    TInstanceInfo info{};
    engine_.Init_Instance(0, (Engine_File("") + "/").c_str(), &info, &instance_, buffer);
    ASSERT_EQ(Message_Text(buffer), "");
  }
  // A second close of the same instance does nothing.
  void TearDown() override { Close(); }

  std::string Engine_File(const std::string& name) const { return (temp_.path() / "ENGINE" / name).string(); }

  // Opens a file outside any index in a document slot; its handle.
  std::int16_t Open_Unfound(const std::string& name, const std::string& content, std::int32_t* lines = nullptr) {
    const fs::path file = temp_.path() / name;
    std::ofstream(file, std::ios::binary) << content;
    Buffer buffer;
    std::int32_t line_count = 0;
    std::int16_t format = 0;
    char shown[256] = {};
    const std::int16_t handle = engine_.Open_Unfound_Document(file.c_str(), &line_count, &format, shown, buffer);
    EXPECT_EQ(Message_Text(buffer), "") << name;
    if (lines != nullptr) *lines = line_count;
    return handle;
  }

  void Close() {
    Buffer buffer;
    engine_.Close_Instance(buffer);
  }

  std::string Finalised() const { return "Ext_Finalize " + std::to_string(instance_) + "\n"; }

  const ipcstore::testing::PrivateSession session_;
  testsupport::TempDir temp_;
  testing::Ombrel_Exports engine_;
  std::int16_t instance_ = 0;
};

TEST_F(InstanceCloseTest, TheAccessModuleTheInstanceBoundIsFinalised) {
  const Recorded_Calls calls(Engine_File("libtarqex32.so"), "Recorded_External_Calls", "Clear_External_Calls");
  ASSERT_TRUE(calls.Loaded()) << "Init_Instance binds the access module";
  calls.Clear();
  Close();
  EXPECT_EQ(calls.Text(), Finalised() + "Ext_Prepare_For_WEP\n");
}

TEST_F(InstanceCloseTest, EveryOpenDocumentIsClosedBeforeThePdfModuleIsFinalised) {
  const std::int16_t first = Open_Unfound("ONE.PDF", "%PDF-1.4 one");
  const std::int16_t second = Open_Unfound("TWO.PDF", "%PDF-1.4 two");
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  ASSERT_NE(first, second);
  const Recorded_Calls calls(Engine_File("libpemrick.so"), "Recorded_PDF_Calls", "Clear_PDF_Calls");
  ASSERT_TRUE(calls.Loaded()) << "the documents were read through the PDF module";
  calls.Clear();
  Close();
  EXPECT_EQ(calls.Text(), "Ext_Close_Document 24\nExt_Close_Document 24\n" + Finalised());
}

TEST_F(InstanceCloseTest, TheViewerAndItsRedirectorWindowGo) {
  Buffer buffer;
  intptr_t flags = rule_flag::kWysiwyg, unused = 0;
  engine_.Tarq_Multiplex(kNextUnfoundFlagsCode, &flags, &unused, buffer);
  std::int32_t lines = 0;
  ASSERT_GT(Open_Unfound("MEMO.TXT", "a memo outside the index\n", &lines), 0);
  ASSERT_LT(lines, 0) << "the memo is shown in the viewer";
  ASSERT_NE(winmsg::FindWindow(kRedirectorClass, ""), 0);
  Close();
  EXPECT_EQ(winmsg::FindWindow(kRedirectorClass, ""), 0);
}

}  // namespace
}  // namespace brev::engine
