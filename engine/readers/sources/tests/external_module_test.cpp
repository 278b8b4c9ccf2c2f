/*
 * Follows an external access module from binding to unloading, using test libraries that log the
 * calls they receive. Binding looks in the engine folder, so each test sets that folder first;
 * afterwards documents open as format 38 and the log shows which module functions ran, in what
 * order and with what arguments. One library offers the full set of functions and another just the
 * required six, which shows what the engine does when the optional ones are absent. The last test
 * runs a real index update over the module's documents.
 */
#include "engine/readers/sources/external_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/api/rule_exports.h"
#include "engine/frame/errors.h"
#include "engine/frame/index_config.h"
#include "engine/query/indexing/scanner.h"
#include "engine/readers/frame/format_detection.h"
#include "engine/readers/frame/format_tables.h"
#include "indexing_test_support.h"
#include "module_test_support.h"
#include "reader_test_support.h"

namespace brev::engine {
namespace {

using testing::Module_Folder;
using testing::Recorded_Calls;
using testing::Use_Engine_Folder;

// The log is read through two functions of the library itself. The library is a .so file although
// it is bound by a DLL name: TARQEX32.DLL is found as libtarqex32.so, OTHERMOD.DLL as
// libothermod.so.
Recorded_Calls Calls(const std::string& folder, const std::string& file = "libtarqex32.so") {
  return Recorded_Calls(Module_Folder(folder) + "/" + file, "Recorded_External_Calls", "Clear_External_Calls");
}

// What a bound module leaves in the engine: the module itself, the format
// names it gave, and the folder it was found in.
void Forget_External_Module() {
  // The bound module lives in engine-wide state, so without these three steps its names and folder
  // would carry over into the next test.
  Unload_External_Access_Module();
  External_Format_Names() = ExternalFormatNames();
  State().engine_folder.clear();
}

class ExternalModuleTest : public testing::ReaderFixture {
 protected:
  void TearDown() override {
    testing::ReaderFixture::TearDown();
    Forget_External_Module();
  }
  // Starts from a fresh state and leaves the document open in reader_; a caller that got kOpened
  // closes it.
  int Open_External(const std::string& name) {
    reader_ = ReaderState();
    reader_.format = 38;
    return Open_Document_Reader(reader_, name);
  }
};

TEST_F(ExternalModuleTest, WithoutAModuleReadingAndScanningReportIt) {
  Use_Engine_Folder(temp_.path().string());
  // Binding gives no result. That it failed shows in External_Module_Loaded and, on the first use,
  // in the message area.
  Bind_External_Access_Module("TARQEX32.DLL");
  EXPECT_FALSE(External_Module_Loaded());
  EXPECT_EQ(Open_External("EXT:DOC1"), open_result::kCannotOpen);
  EXPECT_NE(Message_Area_Text().find("External access module DLL could not be located"), std::string::npos)
      << Message_Area_Text();
  Begin_Export_Call();
  // The scan has its own message, distinct from the one an open gives for the same missing module.
  Scan_External_Module(Scanner_Members());
  EXPECT_NE(Message_Area_Text().find("EXTERNAL specified in FORMATS, but DLL could not be loaded"), std::string::npos)
      << Message_Area_Text();
}

TEST_F(ExternalModuleTest, ABoundModuleInitialisesNamesAndReadsItsDocuments) {
  Use_Engine_Folder(Module_Folder("ext_whole"));
  Bind_External_Access_Module("TARQEX32.DLL");
  ASSERT_TRUE(External_Module_Loaded());
  const Recorded_Calls calls = Calls("ext_whole");
  // Initialising must come before the names are asked for. Ext_Get_Names is handed the engine's
  // default names, which the module replaces with its own.
  EXPECT_EQ(calls.Text(), "Ext_Initialize engine " + std::to_string(State().instance_number) +
                              "\nExt_Get_Names External OEM DLL|External\n");
  // The short name is padded with blanks to 11 characters: 9 of "AcmeStore" and 2 blanks.
  EXPECT_EQ(Format_Name(38), "AcmeStore  ");
  EXPECT_EQ(Format_Choice_Display_Name(Format_Choice_Entry(38)), "Acme Store Documents");

  calls.Clear();
  ASSERT_EQ(Open_External("EXT:DOC2"), open_result::kOpened);
  // The size is that of the text: "words of " is 9 characters and "EXT:DOC2" is 8.
  EXPECT_EQ(reader_.document_size, 17);
  EXPECT_EQ(Get_Current_Document_Time_Stamp(reader_), 0x4B2A0000);
  EXPECT_EQ(Characters(), "words of EXT:DOC2");
  Close_Document_Reader(reader_);
  EXPECT_EQ(calls.Text(), "Ext_Open_Document EXT:DOC2\nExt_Close_Document 5\n");

  calls.Clear();
  EXPECT_EQ(Open_External("EXT:BAD"), open_result::kCannotOpen);
  // A refused open is not followed by a close call, as there is no open document to hand back.
  EXPECT_EQ(calls.Text(), "Ext_Open_Document EXT:BAD\n");
}

// The names the index configuration's format list offers.
std::vector<std::string> Offered_Formats() {
  std::vector<TFormatItem> items(100);
  // The count goes in as -100, beside room for 100 items, and comes back as the number of items
  // filled in.
  std::int16_t count = -100;
  char message[kMessageAreaSize] = {};
  CFG_Formats(&count, items.data(), message);
  EXPECT_STREQ(message, "");
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.emplace_back(items[static_cast<std::size_t>(i)].name);
  return names;
}

TEST_F(ExternalModuleTest, TheFormatListOffersTheExternalFormatWhileAModuleIsLoaded) {
  Use_Engine_Folder(Module_Folder("ext_whole"));
  Bind_External_Access_Module("TARQEX32.DLL");
  ASSERT_TRUE(External_Module_Loaded());
  const std::vector<std::string> with = Offered_Formats();
  Unload_External_Access_Module();
  const std::vector<std::string> without = Offered_Formats();
  // One entry more, and exactly one by that name, means the module's format is added to the list
  // without displacing another.
  EXPECT_EQ(with.size(), without.size() + 1);
  EXPECT_EQ(std::count(without.begin(), without.end(), "Acme Store Documents"), 0);
  EXPECT_EQ(std::count(with.begin(), with.end(), "Acme Store Documents"), 1);
}

TEST_F(ExternalModuleTest, AChangedLoadNameFinalisesTheOldModuleFirstAndTheSameNameKeepsIt) {
  Use_Engine_Folder(Module_Folder("ext_whole"));
  Bind_External_Access_Module("TARQEX32.DLL");
  const Recorded_Calls first = Calls("ext_whole");
  first.Clear();
  // Load names are compared without regard to case, so this bind makes no call at all to the
  // module.
  Bind_External_Access_Module("tarqex32.dll");
  EXPECT_EQ(first.Text(), "");
  Bind_External_Access_Module("OTHERMOD.DLL");
  const std::string instance = std::to_string(State().instance_number);
  // The old module gets both closing calls, in this order, before it is let go. Unloading without
  // a successor, below, makes the same two.
  EXPECT_EQ(first.Text(), "Ext_Finalize " + instance + "\nExt_Prepare_For_WEP\n");
  const Recorded_Calls second = Calls("ext_whole", "libothermod.so");
  EXPECT_NE(second.Text().find("Ext_Initialize"), std::string::npos);
  // Close_Instance's unload.
  second.Clear();
  Unload_External_Access_Module();
  EXPECT_EQ(second.Text(), "Ext_Finalize " + instance + "\nExt_Prepare_For_WEP\n");
  EXPECT_FALSE(External_Module_Loaded());
}

TEST_F(ExternalModuleTest, OnlyTheSixRequiredFunctionsReadButListNothing) {
  Use_Engine_Folder(Module_Folder("ext_six"));
  Bind_External_Access_Module("TARQEX32.DLL");
  ASSERT_TRUE(External_Module_Loaded());
  // Without a names function the default stands, again padded to 11 characters.
  EXPECT_EQ(Format_Name(38), "External   ");
  ASSERT_EQ(Open_External("EXT:DOC1"), open_result::kOpened);
  EXPECT_EQ(Characters(), "words of EXT:DOC1");
  Close_Document_Reader(reader_);
  // Missing scan functions are no error: the scan ends without aborting and lists nothing.
  Scan_External_Module(Scanner_Members());
  EXPECT_FALSE(Aborted());
  EXPECT_EQ(External_Module().Ext_Scan_First_Directory, nullptr);
  // Without Ext_Request_Document a foreign file system has no copy to read.
  Config().foreign_file_system = true;
  EXPECT_EQ(Open_External("EXT:REPORT.TXT"), open_result::kWrongType);
}

TEST_F(ExternalModuleTest, AForeignFileSystemReadsTheModulesLocalCopy) {
  Use_Engine_Folder(Module_Folder("ext_whole"));
  Bind_External_Access_Module("TARQEX32.DLL");
  Config().foreign_file_system = true;
  const Recorded_Calls calls = Calls("ext_whole");
  // The engine asks the module for a local copy and judges that. The .TXT copy is accepted by its
  // name alone. The .BIN copy goes through detection, with its name, extension, detected format
  // and first bytes shown to the module, and is released once refused. For .NONE no copy is given,
  // so there is nothing to release.
  const struct {
    const char* name;
    int result;
    const char* recorded;
  } cases[] = {
      {"EXT:REPORT.TXT", open_result::kOpened, "Ext_Request_Document EXT:REPORT.TXT\n"},
      {"EXT:REPORT.BIN", open_result::kWrongType,
       "Ext_Request_Document EXT:REPORT.BIN\nExt_Auto_Format LOCALCOPY.DAT DAT 1 \x8B\xB0\xD5\xFA\n"
       "Ext_Release_Document LOCALCOPY.DAT\n"},
      {"EXT:REPORT.NONE", open_result::kWrongType, "Ext_Request_Document EXT:REPORT.NONE\n"},
  };
  for (const auto& c : cases) {
    calls.Clear();
    EXPECT_EQ(Open_External(c.name), c.result) << c.name;
    // For the .TXT name no release is expected yet, because the document is still open when the
    // log is compared.
    EXPECT_EQ(calls.Text(), c.recorded) << c.name;
  }
  ASSERT_EQ(Open_External("EXT:REPORT.TXT"), open_result::kOpened);
  EXPECT_EQ(reader_.format, 2);  // ASCII, without detection
  EXPECT_NE(Characters().find("the local copy"), std::string::npos);
  calls.Clear();
  Close_Document_Reader(reader_);
  // The release names the local copy, not the document it was requested for.
  EXPECT_EQ(calls.Text(), "Ext_Release_Document LOCALCOPY.TXT\n");
}

TEST_F(ExternalModuleTest, TheModuleMayChangeTheDetectedFormat) {
  Use_Engine_Folder(Module_Folder("ext_whole"));
  Bind_External_Access_Module("TARQEX32.DLL");
  Write("PLAIN.EXD", "Some plain words, with blanks and lines.\r\nAnd a second line of words.\r\n");
  const Recorded_Calls calls = Calls("ext_whole");
  calls.Clear();
  // The engine's own detection runs first and finds 2, which is passed to the module with the
  // first four characters, "Some". The module's answer, 38, then replaces it.
  EXPECT_EQ(Detect_File_Format("PLAIN.EXD", ""), 38);
  EXPECT_EQ(calls.Text(), "Ext_Auto_Format PLAIN.EXD EXD 2 Some\n");
  // Not consulted when the index does not accept External.
  Config().formats_set.reset(38);
  // Must follow the change to formats_set for detection to take notice of it; the result is then
  // the engine's own 2.
  Load_Allowed_Formats();
  EXPECT_EQ(Detect_File_Format("PLAIN.EXD", ""), 2);
}

class ExternalScanTest : public testing::IndexingFixture {
 protected:
  void TearDown() override {
    Forget_External_Module();
    testing::IndexingFixture::TearDown();
  }
};

TEST_F(ExternalScanTest, UpdateListsAndIndexesTheModulesDocuments) {
  Use_Engine_Folder(Module_Folder("ext_whole"));
  // EXTERNAL in FORMATS is what makes UPDATE scan the module; its documents need no path rule of
  // their own. The ASCII rule covers A.TXT alone.
  Write("IDX/TARQ.CFG", "VERSION 6\r\nFORMATS ASCII EXTERNAL\r\nUNDER D:\\\r\nASCII DOCS\\*.TXT\r\n");
  Write("DOCS/A.TXT", "plain words\r\n");
  Command("CREATE");
  const auto lines = Command("UPDATE");
  // Counts the module's three documents; A.TXT is not among them.
  EXPECT_TRUE(Has(lines, "External\t 3 files.")) << ::testing::PrintToString(lines);
  OpenForReading();
  std::set<std::string> names;
  for (const auto& [number, name] : Catalogue()) names.insert(name);
  EXPECT_TRUE(names.count("EXT:DOC1") && names.count("EXT:DOC3")) << ::testing::PrintToString(names);
  // Each document's text contains its own name, so DOC2 occurs in just one.
  EXPECT_EQ(Postings("DOC2").size(), 1u);
}

}  // namespace
}  // namespace brev::engine
