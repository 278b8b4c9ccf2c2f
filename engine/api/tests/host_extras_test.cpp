// Host extras: the file-drop objects and their block, memory copies from
// blocks the engine handed out, file tests and folders, and the PDF viewer
// exports over the recording PDF modules.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/api/host_extras.h"
#include "engine/api/pdf_viewer_exports.h"
#include "engine/frame/errors.h"
#include "engine/query/stores/file_drop.h"
#include "engine/readers/sources/pdf_module.h"
#include "module_test_support.h"
#include "paths/paths.h"
#include "testsupport/temp_dir.h"

namespace brev::engine {
namespace {

TEST(FileDropTest, TheObjectsAnswerAsAFileDropNeeds) {
  drop::Format_Enumerator formats;
  std::vector<drop::Format> got;
  std::uint32_t fetched = 9;
  EXPECT_EQ(formats.Next(1, got, &fetched), drop::kOk);
  // Two formats exist and one is already taken, so asking for five gives the last one and kFalse.
  // The vector is added to, not replaced, hence its size of 2.
  EXPECT_EQ(formats.Next(5, got, &fetched), drop::kFalse);
  EXPECT_EQ(fetched, 1u);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].format, drop::kFileDropFormat);
  EXPECT_EQ(got[1].index, -1);
  EXPECT_EQ(formats.Next(1, got, nullptr), drop::kFalse);
  formats.Reset();
  // Skipping more than the list holds still succeeds from the start; the next skip finds nothing
  // left.
  EXPECT_EQ(formats.Skip(7), drop::kOk);
  EXPECT_EQ(formats.Skip(1), drop::kFalse);

  // The explicit length of 22 takes in the 13 characters of the path, the NUL, the 7 of the tail
  // and the closing NUL. Without it the string would end at the first NUL and the cut would go
  // untested.
  const drop::Drop_Data data(std::string("D:\\DOCS\\A.TXT\0ignored", 22));
  EXPECT_EQ(data.File_Name(), "D:\\DOCS\\A.TXT");
  std::vector<std::uint8_t> medium;
  EXPECT_EQ(data.Get_Data(drop::Format{}, medium), drop::kOk);
  // A Windows DROPFILES block of 35 bytes: a 20-byte header that starts with the offset of the
  // names, 20, then the 13 characters, a NUL that ends the name and another that ends the list.
  // The zero at the header's end marks single-byte characters.
  const std::vector<std::uint8_t> expected = {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                              'D', ':', '\\', 'D', 'O', 'C', 'S', '\\', 'A', '.', 'T', 'X', 'T', 0, 0};
  EXPECT_EQ(medium, expected);
  drop::Format text;
  text.format = drop::kTextFormat;
  EXPECT_EQ(data.Get_Data(text, medium), drop::kBadFormat);
  // The same refused format has a different code here than in Get_Data, and both are part of what
  // is expected.
  EXPECT_EQ(data.Query_Get_Data(text), drop::kUnexpected);
  EXPECT_EQ(data.Query_Get_Data(drop::Format{}), drop::kOk);
  drop::Format stream;
  // The format itself stays the accepted default, so the medium alone causes the refusal.
  stream.medium = 4;
  EXPECT_EQ(data.Get_Data(stream, medium), drop::kBadFormat);
  drop::Format_Enumerator listed;
  EXPECT_EQ(data.Enum_Format(drop::kDirectionGet, listed), drop::kOk);
  EXPECT_EQ(data.Enum_Format(drop::kDirectionSet, listed), drop::kNotImplemented);
  EXPECT_EQ(data.Enum_Format(7, listed), drop::kInvalidArgument);
  EXPECT_EQ(drop::Drop_Data::Advise(), drop::kAdviseNotSupported);

  // The drag goes on only while the left button is held alone. Escape cancels it while the button
  // is down; once the button is up, the last case drops even with Escape.
  EXPECT_EQ(drop::Drop_Source::Query_Continue_Drag(false, drop::kLeftButton), drop::kOk);
  EXPECT_EQ(drop::Drop_Source::Query_Continue_Drag(true, drop::kLeftButton), drop::kCancel);
  EXPECT_EQ(drop::Drop_Source::Query_Continue_Drag(false, drop::kLeftButton | 4), drop::kDrop);  // Shift
  EXPECT_EQ(drop::Drop_Source::Query_Continue_Drag(true, 0), drop::kDrop);
}

TEST(HostExtrasTest, MemoryIsCopiedOnlyFromBlocksHandedOut) {
  const intptr_t handle = Global_Alloc(4);
  std::memcpy(Global_Block(handle)->data(), "wxyz", 4);
  char out[17] = "................";
  // Ten bytes are asked of a block of four: four arrive and the dots behind them stay.
  EXPECT_EQ(GlobalHandleToString(handle, out, 10), 0);
  EXPECT_EQ(std::string(out, 6), "wxyz..");
  // Neither a number next to a real handle nor the address of ordinary memory names a block, so
  // the text must not change.
  GlobalHandleToString(handle + 1, out, 10);
  GlobalHandleToString(reinterpret_cast<intptr_t>(out), out, 10);
  EXPECT_EQ(std::string(out, 6), "wxyz..");
  Global_Free(handle);

  char text[] = "abcdef";
  // The source comes first and the target second. The ranges overlap: copying abc two places on
  // byte by byte from the front would give ababaf, so the result shows that the source is read as
  // it was before the move.
  MoveMem(text, text + 2, 3);
  EXPECT_STREQ(text, "ababcf");
  MoveMem(text, text + 1, 0x10000);  // only the low 16 bits count
  EXPECT_STREQ(text, "ababcf");
  EXPECT_EQ(VarPtr(reinterpret_cast<intptr_t>(text)), reinterpret_cast<intptr_t>(text));
}

class FileExtrasTest : public ::testing::Test {
 protected:
  // Drive D is a fresh temporary folder with one file in ENGINE. The engine folder ends in a
  // backslash because file names are joined straight to it.
  void SetUp() override {
    paths::DriveMap map;
    map.drives['D'] = paths::Drive{root_.path().string(), ""};
    map.drives['Z'] = paths::Drive{"/", ""};  // the modules built beside the tests
    paths::SetDriveMap(map);
    std::filesystem::create_directories(root_.path() / "ENGINE");
    std::ofstream(root_.path() / "ENGINE" / "HERE.DAT") << "x";
    State().engine_folder = "D:\\ENGINE\\";
  }
  // The engine folder, the bound module and the drive map outlive a test; a module left bound
  // would answer the next test in place of its own.
  void TearDown() override {
    State().engine_folder.clear();
    Unload_PDF_Module();
    paths::ReloadDriveMap();
  }
  testsupport::TempDir root_;
  char buffer_[256] = {};
};

TEST_F(FileExtrasTest, FilesAreFoundAndFoldersMade) {
  // The name is replaced by the full path found, or by an empty text, so the array needs room for
  // more than the name it starts with.
  char name[256] = "HERE.DAT";
  ExistOnPath(name, buffer_);
  EXPECT_EQ(std::string(name), "D:\\ENGINE\\HERE.DAT");
  char nowhere[256] = "NOWHERE_AT_ALL.DAT";
  ExistOnPath(nowhere, buffer_);
  EXPECT_STREQ(nowhere, "");
  // Blanks around the path are ignored, and -1 is the host's true.
  EXPECT_EQ(ExistFile("  D:\\ENGINE\\HERE.DAT ", buffer_), -1);
  EXPECT_EQ(ExistFile("D:\\ENGINE\\GONE.DAT", buffer_), 0);

  // Ensure_Directory_Exists takes no message buffer; the call is begun by hand and its error is
  // read from the message area below.
  Begin_Export_Call();
  Ensure_Directory_Exists("D:\\A\\B\\C\\");
  EXPECT_TRUE(std::filesystem::is_directory(root_.path() / "A" / "B" / "C"));
  // A plain file where a folder is needed makes the creation fail.
  std::ofstream(root_.path() / "FILE") << "x";
  Ensure_Directory_Exists("D:\\FILE\\SUB");
  EXPECT_NE(Message_Area_Text().find("Cannot create directory D:\\FILE\\SUB"), std::string::npos) << Message_Area_Text();
}

TEST_F(FileExtrasTest, PdfViewerExportsForwardToTheModuleBoundOnce) {
  State().engine_folder = Windows_Path(testing::Module_Folder("pdf_whole")) + "\\";
  std::uint8_t installed = 0;
  // The module's answer differs from the argument, 42 for 41, which shows that the result comes
  // from the module.
  EXPECT_EQ(PDF_Create_Viewer(41, &installed, buffer_), 42);
  EXPECT_EQ(installed, 1);
  // Two commands with different answers show that the result is passed on and is not a constant.
  EXPECT_EQ(PDF_Exec_Command(42, 6, 0, 0, buffer_), 1);
  EXPECT_EQ(PDF_Exec_Command(42, 5, 0, 0, buffer_), 0);
  std::uint8_t sent = 0, previous = 0, next = 0;
  EXPECT_EQ(PDF_Show_Document(42, 3, &sent, &previous, &next, buffer_), 1);
  EXPECT_EQ(PDF_Nav_Next_Hit(42, &previous, &next, buffer_), 1);
  EXPECT_EQ(PDF_Install_Acrobat_PlugIn(buffer_), 1);
  PDF_Destroy_Viewer(42, buffer_);
  EXPECT_STREQ(buffer_, "");
  testing::Recorded_Calls calls(testing::Module_Folder("pdf_whole") + "/libpemrick.so", "Recorded_PDF_Calls",
                                "Clear_PDF_Calls");
  ASSERT_TRUE(calls.Loaded());
  const std::string text = calls.Text();
  // Equal first and last positions mean the start was not recorded twice, although seven exports
  // had run by then.
  EXPECT_EQ(text.find("Ext_Initialize"), text.rfind("Ext_Initialize")) << text;
  EXPECT_NE(text.find("PDF_Destroy_Viewer 42"), std::string::npos) << text;
}

TEST_F(FileExtrasTest, PdfViewerExportsWithoutTheModuleOrItsFunctionsAnswerMinusOne) {
  State().engine_folder = Windows_Path(testing::Module_Folder("pdf_second")) + "\\";
  std::uint8_t installed = 0;
  EXPECT_EQ(PDF_Create_Viewer(1, &installed, buffer_), 2);  // the second name
  // A bound module is kept, so it has to be unloaded before another folder can take effect.
  Unload_PDF_Module();
  State().engine_folder = Windows_Path(testing::Module_Folder("pdf_partial")) + "\\";
  // A module that lacks functions is treated like none at all, with the same -1 and the same
  // message.
  EXPECT_EQ(PDF_Create_Viewer(1, &installed, buffer_), -1);
  EXPECT_NE(std::string(buffer_).find(kPdfModuleMissing), std::string::npos) << buffer_;
  Unload_PDF_Module();
  // This folder holds only HERE.DAT, so here there is no module to bind.
  State().engine_folder = "D:\\ENGINE\\";
  char path[64] = {};
  std::int32_t length = sizeof path;
  EXPECT_EQ(PDF_Get_Acrobat_Path(path, &length, buffer_), -1);
  EXPECT_NE(std::string(buffer_).find(kPdfModuleMissing), std::string::npos) << buffer_;
}

}  // namespace
}  // namespace brev::engine
