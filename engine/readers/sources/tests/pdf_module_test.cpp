/*
 * Checks how the engine finds, sets up, uses and releases the PDF module, by means of modules that
 * write down the calls they receive. A test points the engine folder at one of them, opens a
 * document or calls an entry, and compares the recorded text, which shows both the arguments and
 * the order of the calls. The recording lives inside the library, so it can be read only once the
 * engine has loaded that library, and it has to be cleared wherever calls from earlier steps would
 * disturb the comparison.
 */
#include "engine/readers/sources/pdf_module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/frame/errors.h"
#include "engine/frame/multiplex.h"
#include "engine/readers/sources/module_binding.h"
#include "module_test_support.h"
#include "reader_test_support.h"

namespace brev::engine {
namespace {

using testing::Module_Folder;
using testing::Recorded_Calls;
using testing::Use_Engine_Folder;

class PdfModuleTest : public testing::ReaderFixture {
 protected:
  // The base fixture is torn down first, so that whatever it still does with the reader happens
  // while the module is loaded.
  void TearDown() override {
    testing::ReaderFixture::TearDown();
    Unload_PDF_Module();
    State().engine_folder.clear();
    // A recording module may stay loaded after its unload (the loader keeps
    // some libraries resident); what it recorded must not reach the next case.
    for (const char* folder : {"pdf_whole", "pdf_partial"})
      Recorded_Calls(Library(folder), "Recorded_PDF_Calls", "Clear_PDF_Calls").Clear();
  }
  // The default is the name the engine tries first. Tests of the second name pass libpemrick3.so.
  static std::string Library(const std::string& folder, const std::string& file = "libpemrick.so") {
    return Module_Folder(folder) + "/" + file;
  }
  // The bytes are no real PDF and need not be: the tests read back "alpha beta" and "gamma", which
  // come from the module and not from this text.
  int Open_Pdf(const std::string& name = "DOC.PDF") { return Open("%PDF-1.4 bytes of a file", 51, 0, name); }
};

TEST_F(PdfModuleTest, WithoutAModuleTheOpenFailsAndEveryEntryReportsTheMissingModule) {
  // The test's temporary folder contains no module under either name.
  Use_Engine_Folder(temp_.path().string());
  EXPECT_EQ(Open_Pdf(), open_result::kCannotOpen);
  EXPECT_FALSE(PDF_Module_Loaded());
  // Reading on after the failed open must deliver the end mark, or a caller looping up to the end
  // would not stop.
  Read_PDF_Character(reader_);
  EXPECT_EQ(reader_.current, rc::kEnd);

  Begin_Export_Call();
  std::uint8_t installed = 0;
  // Without a module the table of functions can still be called. The entry answers -1 and leaves
  // the message about the missing module.
  EXPECT_EQ(PDF_Module().PDF_Create_Viewer(7, &installed), -1);
  EXPECT_EQ(Message_Area_Text().find("PEMRICK3.DLL (or PEMRICK.DLL) could not be located") != std::string::npos, true)
      << Message_Area_Text();
  Begin_Export_Call();
  EXPECT_EQ(PDF_Module().Ext_Open_Document(Length_Prefixed("X.PDF").data()), -1);
  EXPECT_TRUE(Aborted());
}

TEST_F(PdfModuleTest, FirstUseInitialisesOnceAndEveryOpenSendsItsSettings) {
  Use_Engine_Folder(Module_Folder("pdf_whole"));
  Config().language = 0x83;  // the high bit is not the module's
  Config().meta_titles = true;
  ASSERT_EQ(Open_Pdf(), open_result::kOpened) << Message_Area_Text();
  // Recorded_Calls looks up a library that is already loaded and does not load one, so it is made
  // after the open. Made earlier, it could hold a null handle and show an empty recording.
  Recorded_Calls calls(Library("pdf_whole"), "Recorded_PDF_Calls", "Clear_PDF_Calls");
  ASSERT_TRUE(calls.Loaded());
  // Ext_Initialize and the codes 1 and 11 belong to the first use; 30, 22 and 21 are sent for the
  // open itself. The language 0x83 without its high bit is 3, hence "22 3". The handle 24 returns
  // in the title request and later in the close.
  EXPECT_EQ(calls.Text(),
            "Ext_Initialize engine " + std::to_string(State().instance_number) +
                "\nPDF_Multiplex 1 0\nPDF_Multiplex 11 14\nPDF_Multiplex 30 DOC.PDF out -1\n"
                "PDF_Multiplex 22 3\nPDF_Multiplex 21 0\nExt_Open_Document DOC.PDF\n"
                "Ext_Get_Document_Meta 24 TITLE 255\n");
  EXPECT_EQ(reader_.meta_title, "Fake Title");
  // Size and time stamp are the module's answers: the file just written has 24 characters, not
  // 4321.
  EXPECT_EQ(reader_.document_size, 4321);
  EXPECT_EQ(Get_Current_Document_Time_Stamp(reader_), 0x5A6B1234);
  EXPECT_EQ(Characters(), "alpha beta\x0Egamma");
  calls.Clear();
  Close_Document_Reader(reader_);
  EXPECT_EQ(calls.Text(), "Ext_Close_Document 24\n");

  calls.Clear();
  // With both settings turned round, the second open sends code 20 in place of 21 and asks for no
  // title. The lines of the first use do not come again.
  Config().summary_indexing = true;
  Config().meta_titles = false;
  ASSERT_EQ(Open_Pdf(), open_result::kOpened);
  EXPECT_EQ(calls.Text(), "PDF_Multiplex 30 DOC.PDF out -1\nPDF_Multiplex 22 3\nPDF_Multiplex 20 0\n"
                          "Ext_Open_Document DOC.PDF\n");
  EXPECT_EQ(reader_.meta_title, "");
}

TEST_F(PdfModuleTest, ANegativeHandleFailsTheOpenWithoutAClose) {
  Use_Engine_Folder(Module_Folder("pdf_whole"));
  // The stand-in stays loaded between tests: forget what earlier ones did.
  Recorded_Calls(Library("pdf_whole"), "Recorded_PDF_Calls", "Clear_PDF_Calls").Clear();
  EXPECT_EQ(Open_Pdf("BAD.PDF"), open_result::kCannotOpen);
  Recorded_Calls calls(Library("pdf_whole"), "Recorded_PDF_Calls", "Clear_PDF_Calls");
  // A negative handle names no open document, so there is nothing the module could be asked to
  // close.
  EXPECT_EQ(calls.Text().find("Ext_Close_Document"), std::string::npos) << calls.Text();
  EXPECT_EQ(reader_.format, 0);
}

TEST_F(PdfModuleTest, ANameTheModuleOwnsNeedsNoFileAndAMissingFileOfItsOwnFailsBeforeTheModule) {
  Use_Engine_Folder(Module_Folder("pdf_whole"));
  reader_ = ReaderState();
  reader_.format = 51;
  // Open_Document_Reader is called directly because Open_Pdf would write a file first. The name
  // must reach the module although no such file exists.
  EXPECT_EQ(Open_Document_Reader(reader_, "PDFSTORE:REPORT"), open_result::kOpened);
  Close_Document_Reader(reader_);
  Recorded_Calls calls(Library("pdf_whole"), "Recorded_PDF_Calls", "Clear_PDF_Calls");
  calls.Clear();
  reader_ = ReaderState();
  reader_.format = 51;
  EXPECT_EQ(Open_Document_Reader(reader_, "MISSING.PDF"), open_result::kCannotOpen);
  // A name the module does not own is checked against the disk first, so the module never hears of
  // MISSING.PDF.
  EXPECT_EQ(calls.Text().find("Ext_Open_Document"), std::string::npos) << calls.Text();
}

TEST_F(PdfModuleTest, TheFirstNameIsTriedFirstAndTheSecondOnlyWithoutIt) {
  Use_Engine_Folder(Module_Folder("pdf_second"));
  ASSERT_EQ(Open_Pdf(), open_result::kOpened);
  Recorded_Calls second(Library("pdf_second", "libpemrick3.so"), "Recorded_PDF_Calls", "Clear_PDF_Calls");
  EXPECT_NE(second.Text().find("Ext_Open_Document DOC.PDF"), std::string::npos);
  Close_Document_Reader(reader_);
  // The module from the first folder has to go before the folder changes, or the binding below
  // could keep using it.
  Unload_PDF_Module();

  // Both names in one folder: the whole module under the first name wins.
  const std::filesystem::path both = temp_.path() / "both";
  std::filesystem::create_directory(both);
  // Copies have paths of their own, so the recordings looked up below belong to them and not to
  // the originals that other tests load.
  std::filesystem::copy_file(Library("pdf_whole"), both / "libpemrick.so");
  std::filesystem::copy_file(Library("pdf_partial"), both / "libpemrick3.so");
  Use_Engine_Folder(both.string());
  Bind_PDF_Module();
  Recorded_Calls first((both / "libpemrick.so").string(), "Recorded_PDF_Calls", "Clear_PDF_Calls");
  EXPECT_NE(first.Text().find("Ext_Initialize"), std::string::npos);
  Recorded_Calls unused((both / "libpemrick3.so").string(), "Recorded_PDF_Calls", "Clear_PDF_Calls");
  // Not loaded at all is a stronger result than not called: once the first name binds, the second
  // file is left alone.
  EXPECT_FALSE(unused.Loaded());
}

TEST_F(PdfModuleTest, MissingFunctionsReportTheModuleAndAMissingTitleIsEmpty) {
  Use_Engine_Folder(Module_Folder("pdf_partial"));
  Config().meta_titles = true;
  ASSERT_EQ(Open_Pdf(), open_result::kOpened) << Message_Area_Text();
  EXPECT_EQ(reader_.meta_title, "");
  // A missing title function costs only the title. The document opens and reads as usual, and no
  // abort is raised.
  EXPECT_FALSE(Aborted());
  EXPECT_EQ(Characters(), "alpha beta\x0Egamma");
  Recorded_Calls calls(Library("pdf_partial"), "Recorded_PDF_Calls", "Clear_PDF_Calls");
  EXPECT_EQ(calls.Text().rfind("PDF_Multiplex 1 0\n", 0), 0u) << calls.Text();  // no Ext_Initialize

  // A module is loaded here, yet a function it lacks gives the same -1 and the same message as
  // having no module.
  EXPECT_EQ(PDF_Module().PDF_Install_Acrobat_PlugIn(), -1);
  EXPECT_NE(Message_Area_Text().find("PEMRICK3.DLL (or PEMRICK.DLL) could not be located"), std::string::npos);
}

TEST_F(PdfModuleTest, UnloadingFinalisesAndTheNextUseInitialisesAgain) {
  Use_Engine_Folder(Module_Folder("pdf_whole"));
  Bind_PDF_Module();
  ASSERT_TRUE(PDF_Module_Loaded());
  // This object holds its own reference to the library, which keeps it in memory across the
  // unload. The finalising call and the second initialising therefore land in one recording.
  Recorded_Calls calls(Library("pdf_whole"), "Recorded_PDF_Calls", "Clear_PDF_Calls");
  calls.Clear();
  Unload_PDF_Module();  // as CREATE and Close_Instance do
  EXPECT_FALSE(PDF_Module_Loaded());
  Bind_PDF_Module();
  const std::string instance = std::to_string(State().instance_number);
  EXPECT_EQ(calls.Text(), "Ext_Finalize " + instance + "\nExt_Initialize engine " + instance +
                              "\nPDF_Multiplex 1 0\nPDF_Multiplex 11 14\n");
}

TEST_F(PdfModuleTest, MultiplexCode46HandsTheCallbackToTheModule) {
  Use_Engine_Folder(Module_Folder("pdf_whole"));
  char buffer[240] = {};
  std::intptr_t callback = 0x1234;
  std::intptr_t unused = 0;
  // No document was opened before, so this call has to bind the module itself. Code 46 reaches the
  // module as code 31 with the callback's value, and 0x1234 is 4660 in decimal.
  Tarq_Multiplex(46, &callback, &unused, buffer);
  Recorded_Calls calls(Library("pdf_whole"), "Recorded_PDF_Calls", "Clear_PDF_Calls");
  EXPECT_NE(calls.Text().find("PDF_Multiplex 31 4660\n"), std::string::npos) << calls.Text();
  calls.Clear();
  // A callback of zero is not passed on, so the cleared recording stays empty.
  callback = 0;
  Tarq_Multiplex(46, &callback, &unused, buffer);
  EXPECT_EQ(calls.Text(), "");
}

}  // namespace
}  // namespace brev::engine
