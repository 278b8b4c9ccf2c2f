// The free space search in the search program: the two drop-down lists,
// pages through the page stack, OK to the space window and Print to a text
// file through the printer dialog.
#include "lookups/free_space.h"

#include <fstream>
#include <sstream>

#include "core/configuration.h"
#include "core/texts.h"
#include "forms/run_time_error.h"
#include "forms/screen.h"
#include "forms/scripted_ui_services.h"
#include "lookup_windows_fixture.h"
#include "reports/report_printer.h"
#include "testsupport/temp_dir.h"

namespace brev::lookups::testing {
namespace {

class FreeSpaceTest : public LookupWindows {
 protected:
  FreeSpaceTest() {
    reports::InitPrintSettings();
    // A box type of the tests' own, so that no space of the sample is in its selections.
    core::ClearRecordBuffer(kBoxt);
    core::SetField(core::BOXT_code, std::string("TUBE"));
    core::SetField(core::BOXT_description, std::string("Plan tube"));
    core::db_io_add(kBoxt);
    EXPECT_EQ(core::db_io_erc, 0);
    // Plan tubes: fourteen in NORTHGATE with falling space left, one in
    // QUAYSIDE with more space left than all of them.
    for (int n = 1; n <= 14; ++n) AddSpace("ZF" + std::to_string(n), "NORTHGATE", 15 - n);
    AddSpace("ZQ1", "QUAYSIDE", 50);
  }
  void AddSpace(const std::string& number, const std::string& centre, int32_t left) {
    using namespace core;
    ClearRecordBuffer(kSpce);
    SetField(SPCE_no, number);
    SetField(SPCE_rc_code, centre);
    SetField(SPCE_barcode, "BAR" + number);
    SetField(SPCE_box_type, std::string("TUBE"));
    SetField(SPCE_capacity, 12);
    SetField(SPCE_space_left, left - 1);
    db_io_add(kSpce);
    EXPECT_EQ(db_io_erc, 0) << number;
  }

  FreeSpce& Open() {
    main_->Item("FreeSpace").PerformClick();
    h_.Process();
    auto* window = dynamic_cast<FreeSpce*>(app::LoadedForm("FreeSpce"));
    EXPECT_NE(window, nullptr);
    return *window;
  }
  // Chooses the entry that begins with `code` ("" for the empty first entry).
  static void Choose(forms::ComboBox& combo, const std::string& code) {
    for (int i = 0; i < combo.ListCount(); ++i)
      if (code.empty() ? combo.List(i).empty() : combo.List(i).rfind(code + " ", 0) == 0) {
        combo.SetListIndex(i);
        return;
      }
    ADD_FAILURE() << "no entry " << code;
  }
  static std::string Rows(const FreeSpce& window) {
    std::string out;
    for (int r = 1; r <= window.Page().Rows(); ++r) out += (r > 1 ? " " : "") + window.Page().Cell(r, 1);
    return out;
  }
  static std::string Buttons(const FreeSpce& window) {
    std::string out;
    for (const forms::CommandButton* b : {window.OK, window.Prv, window.Nxt, window.CmdPrint})
      out += b->Enabled() ? "1" : "0";
    return out;
  }
};

TEST_F(FreeSpaceTest, SelectionsPagesAndThePageStack) {
  FreeSpce& window = Open();
  EXPECT_EQ(core::SearchKind, 5);
  EXPECT_EQ(window.Label2->Text(), "Enter a " + core::Trim(core::SpaceCaptions[1]) + " and " +
                                       core::Trim(core::BoxCaptions[4]) + " to search for.");
  Choose(*window.BoxType, "TUBE");
  EXPECT_TRUE(window.Page().Empty()) << "one list chosen: nothing listed";
  EXPECT_EQ(Buttons(window), "0000");
  Choose(*window.ReposCode, "NORTHGATE");
  const int size = window.Page().Rows();
  ASSERT_GE(size, 2);
  ASSERT_LT(size, 7) << "the test wants at least three pages";
  EXPECT_EQ(window.Page().Cell(1, 1), "ZF1") << "most space left first";
  EXPECT_EQ(window.Page().Cell(1, 3), "13");
  EXPECT_EQ(window.Table1->ItemKey(1), "BoxNo1");
  EXPECT_EQ(Buttons(window), "1011");
  const std::string first = Rows(window);

  h_.Click(window, "Nxt");
  EXPECT_EQ(window.Page().Cell(1, 1), "ZF" + std::to_string(size + 1)) << "the next page begins at its key";
  EXPECT_TRUE(window.Prv->Enabled());
  const std::string second = Rows(window);
  h_.Click(window, "Nxt");
  EXPECT_NE(Rows(window), second);
  EXPECT_EQ(Rows(window).find("ZQ1"), std::string::npos) << "a space of another centre is never listed";
  h_.Click(window, "Prv");
  EXPECT_EQ(Rows(window), second);
  EXPECT_TRUE(window.Prv->Enabled());
  h_.Click(window, "Prv");
  EXPECT_EQ(Rows(window), first);
  EXPECT_FALSE(window.Prv->Enabled()) << "the selection's first page";

  // The same entry again: no new scan; only OK comes back.
  window.ReposCode->Click.Raise();
  EXPECT_EQ(Rows(window), first);
  EXPECT_EQ(Buttons(window), "1000");
  // The empty first entry empties the page.
  Choose(*window.BoxType, "");
  EXPECT_TRUE(window.Page().Empty());
  EXPECT_EQ(window.Table1->ItemCount(), 0);
  EXPECT_EQ(Buttons(window), "0000");
  EXPECT_TRUE(window.Cancel->Enabled());
}

TEST_F(FreeSpaceTest, OkOpensTheChosenSpace) {
  FreeSpce& window = Open();
  Choose(*window.BoxType, "TUBE");
  Choose(*window.ReposCode, "QUAYSIDE");
  ASSERT_EQ(Rows(window), "ZQ1");
  window.Table1->SetSelectedItem(1);
  h_.Click(window, "OK");
  ASSERT_EQ(Opened("SpaceForm").size(), 1u);
  EXPECT_EQ(Opened("SpaceForm")[0]->space_no, "ZQ1");
  EXPECT_TRUE(app::LoadedForm("FreeSpce")) << "the window stays open";
}

TEST_F(FreeSpaceTest, PrintWritesEverySpaceOfTheSelectionFromTheFirst) {
  FreeSpce& window = Open();
  Choose(*window.BoxType, "TUBE");
  Choose(*window.ReposCode, "NORTHGATE");
  h_.Click(window, "Nxt");
  testsupport::TempDir out;
  const std::string path = (out / "spaces.txt").string();
  h_.Ui().QueuePrinter(true, true);
  h_.Ui().QueueFile(path);
  h_.Click(window, "CmdPrint");
  EXPECT_EQ(Prompts(), std::vector<std::string>{"14 spaces were printed"});
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().rfind("SELECTED SPACE LIST", 0), 0u);
  size_t at = 0;
  for (int n = 1; n <= 14; ++n) {
    at = text.str().find("Space No : ZF" + std::to_string(n) + "\r\n", at);
    EXPECT_NE(at, std::string::npos) << "ZF" << n << " in order";
  }
  EXPECT_EQ(text.str().find("ZQ1"), std::string::npos);
  EXPECT_TRUE(window.Enabled());
  EXPECT_TRUE(main_->Item("SpaceMenu").Enabled());

  // One space; then a print job that does not begin prints nothing and counts nothing.
  Choose(*window.ReposCode, "QUAYSIDE");
  h_.Ui().ClearRecords();
  h_.Ui().QueuePrinter(true, true);
  h_.Ui().QueueFile((out / "one.txt").string());
  h_.Click(window, "CmdPrint");
  EXPECT_EQ(Prompts(), std::vector<std::string>{"1 space was printed"});
  h_.Ui().ClearRecords();
  h_.Ui().QueuePrinter(false);
  h_.Click(window, "CmdPrint");
  EXPECT_TRUE(Prompts().empty());
  EXPECT_TRUE(window.Enabled());
  EXPECT_TRUE(main_->Item("SpaceMenu").Enabled());
}

// The scripted services with a printer that fails on the third line it is
// given, as a printer going offline in the middle of a job does.
class FailingPrinterServices : public forms::ScriptedUiServices {
 public:
  std::unique_ptr<forms::PrintJob> StartPrintJob(const std::string& document_name) override {
    return std::make_unique<Job>(ScriptedUiServices::StartPrintJob(document_name));
  }

 private:
  class Job : public forms::PrintJob {
   public:
    explicit Job(std::unique_ptr<forms::PrintJob> job) : job_(std::move(job)) {}
    void SetFont(const std::string& name, double size, bool bold) override { job_->SetFont(name, size, bold); }
    void PrintLine(const std::string& text) override {
      if (++lines_ == 3) throw forms::RunTimeError(482, "Printer error");
      job_->PrintLine(text);
    }
    void NewPage() override { job_->NewPage(); }
    void EndDoc() override { job_->EndDoc(); }
    void KillDoc() override { job_->KillDoc(); }

   private:
    std::unique_ptr<forms::PrintJob> job_;
    int lines_ = 0;
  };
};

// A run-time error in the middle of the print is reported; the printing
// dialog goes, the window and the menus come back, and the next print runs.
TEST_F(FreeSpaceTest, ARunTimeErrorInPrintLeavesTheWindowAndThePrinterUsable) {
  FreeSpce& window = Open();
  Choose(*window.BoxType, "TUBE");
  Choose(*window.ReposCode, "NORTHGATE");
  std::unique_ptr<forms::UiServices> installed = std::make_unique<FailingPrinterServices>();
  auto& failing = static_cast<FailingPrinterServices&>(*installed);
  std::unique_ptr<forms::UiServices> scripted = forms::SetUiServices(std::move(installed));
  failing.QueuePrinter(true);
  h_.Click(window, "CmdPrint");
  installed = forms::SetUiServices(std::move(scripted));  // kept to read what it recorded
  EXPECT_EQ(failing.Prompts(), std::vector<std::string>{"Quillon Run Time Error: 482 Printer error in FREESPACE-CMDPRINT"});
  EXPECT_EQ(failing.Pointer(), forms::vbDefault);
  ASSERT_EQ(failing.Printed().size(), 1u);
  EXPECT_TRUE(failing.Printed()[0].ended) << "the job that began is closed";
  EXPECT_EQ(forms::Forms().FindByName("CanclDlg"), nullptr);
  EXPECT_TRUE(window.Enabled());
  EXPECT_TRUE(main_->Item("SpaceMenu").Enabled());

  testsupport::TempDir out;
  const std::string path = (out / "spaces.txt").string();
  h_.Ui().QueuePrinter(true, true);
  h_.Ui().QueueFile(path);
  h_.Click(window, "CmdPrint");
  EXPECT_EQ(Prompts(), std::vector<std::string>{"14 spaces were printed"}) << "a later print is not refused";
}

}  // namespace
}  // namespace brev::lookups::testing
