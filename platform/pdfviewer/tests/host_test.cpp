// The host's side of the plug-in interface, seen by a small plug-in of the
// test's own: tables by name and version, exception frames, callbacks and
// the checks of handles that come back.
#include <gtest/gtest.h>

#include <QApplication>
#include <csetjmp>
#include <filesystem>

#include "ipcstore/testing/private_session.h"
#include "pdf_fixture.h"
#include "pdfviewer/viewer_host.h"
#include "testsupport/temp_dir.h"

namespace brev::pdfviewer {
namespace {

// What the host gave the plug-in and what it called. The host calls plain function pointers that
// carry no object, so the procedures below meet the tests through this one global. It is shared by
// the whole suite, and a test that changes it must put it back or clear it.
struct FakePlugin {
  abi::Handle extension = 0;
  const abi::HostTable* core = nullptr;
  abi::GetTableProc get_table = nullptr;
  bool refuse_setup = false;
  int started = 0;
  std::vector<std::pair<abi::Handle, void*>> opened;  // (document, client) per notification
};
FakePlugin fake;

template <typename E, typename... A>
auto Call(const abi::HostTable* table, A... args) {
  return abi::Entry<E>(table)(args...);
}
// Works only once Fake_Setup has stored the core table and the extension handle, as both go into
// the call.
abi::Handle Make_Callback(void* procedure) {
  return Call<abi::core::MakeCallback>(fake.core, fake.extension, procedure);
}

// The comma counts the start and then returns 1 for success, whatever the count.
std::int32_t Fake_Init() { return ++fake.started, 1; }
std::int32_t Fake_True() { return 1; }
// Drops the error code; a failed open still shows, as an entry with document 0.
void Fake_Opened(abi::Handle document, std::int32_t, void* client) { fake.opened.push_back({document, client}); }

// Refuses another version before it writes anything to `data`. The entries the tests do not look
// at share Fake_True.
std::int32_t Fake_Handshake(std::uint32_t version, abi::HandshakeData* data) {
  if (version != abi::kHandshakeVersion) return 0;
  data->export_tables = Make_Callback(reinterpret_cast<void*>(&Fake_True));
  data->import_replace = Make_Callback(reinterpret_cast<void*>(&Fake_True));
  data->init = Make_Callback(reinterpret_cast<void*>(&Fake_Init));
  data->unload = Make_Callback(reinterpret_cast<void*>(&Fake_True));
  return 1;
}

// A refusal returns before `fake` is touched, so the handles from the successful start stay in use
// for the tests that follow. Otherwise the core table and extension handle must be stored before
// Make_Callback, which reads them.
std::int32_t Fake_Setup(std::uint32_t, abi::HandshakeRecord* record) {
  if (fake.refuse_setup) return 0;
  fake.extension = record->extension;
  fake.core = record->core;
  fake.get_table = record->get_table;
  record->handshake = Make_Callback(reinterpret_cast<void*>(&Fake_Handshake));
  return 1;
}

// The first link of the start: this hands out Fake_Setup, which hands out Fake_Handshake, which
// hands out Fake_Init.
std::int32_t Fake_Main(std::uint32_t, std::uint32_t* version, abi::SetupProc* setup, void*) {
  *version = abi::kHandshakeVersion;
  *setup = Fake_Setup;
  return 1;
}

class Host : public ::testing::Test {
 protected:
  // Runs once for the suite, so all tests share one application and one started plug-in. The
  // session and folder are not deleted by the fixture, which is why their directories are
  // registered for removal at exit.
  static void SetUpTestSuite() {
    session_ = new ipcstore::testing::PrivateSession;
    folder_ = new testsupport::TempDir;
    testsupport::RemoveAtExit(session_->runtime_dir());
    testsupport::RemoveAtExit(folder_->path());
    // Static because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "pdfviewer_host_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    ASSERT_TRUE(Start_Linked_Plugin(Fake_Main, "fake"));
  }
  // Writes a document of two pages, always at the same path, so a later call replaces the earlier
  // file.
  std::string Fixture() {
    const std::string path = (folder_->path() / "doc.pdf").string();
    vendral::testing::Write_Fixture_Pdf(path, {{{"one two"}, {"three"}}, {}, {}});
    return path;
  }
  static inline ipcstore::testing::PrivateSession* session_ = nullptr;
  static inline testsupport::TempDir* folder_ = nullptr;
};

TEST_F(Host, TablesAreHandedOutByNameAtTheirOneVersion) {
  EXPECT_EQ(fake.started, 1);
  const abi::HostTable* pdmodel = fake.get_table("PDModel", abi::kTableVersion);
  ASSERT_NE(pdmodel, nullptr);
  EXPECT_NE(abi::Entry<abi::pdmodel::AcquireWordList>(pdmodel), nullptr);
  EXPECT_EQ(fake.get_table("PDModel", 0x30000), nullptr);
  EXPECT_EQ(fake.get_table("AcroView", 0x50000), nullptr);
  EXPECT_EQ(fake.get_table("Unknown", abi::kTableVersion), nullptr);
  // These tables exist but have no entries, which a plug-in can tell apart from an unknown name,
  // answered with null.
  for (const char* empty : {"AcroSupport", "Cos", "Win"}) {
    const abi::HostTable* table = fake.get_table(empty, abi::kTableVersion);
    ASSERT_NE(table, nullptr) << empty;
    EXPECT_EQ(table->entry_count, 0u);
  }
  // The checks before the reset do not stop the test, so the flag is cleared again even when this
  // one fails.
  fake.refuse_setup = true;
  EXPECT_FALSE(Start_Linked_Plugin(Fake_Main, "refusing"));
  fake.refuse_setup = false;
}

// `path` records the route. The first bad call jumps to the inner frame (2), the second to the
// outer one (2 + 10 = 12). A first raise landing in the outer frame would give 10, and a second
// call that simply returned would leave 3.
TEST_F(Host, RaisesReachTheInnermostFrameAndAnswerZeroOutsideOne) {
  const abi::HostTable* pdmodel = fake.get_table("PDModel", abi::kTableVersion);
  const abi::Handle unknown = 12345;
  EXPECT_EQ(Call<abi::pdmodel::PageCount>(pdmodel, unknown), 0);
  abi::ExceptionFrame outer, inner;
  // Volatile because both change between setjmp and the jump back; ordinary locals would have
  // indeterminate values afterwards.
  volatile int path = 0;
  volatile std::int32_t inner_code = 0;
  if (setjmp(outer.jump) == 0) {
    Call<abi::core::PushFrame>(fake.core, &outer, abi::Return_To_Frame);
    if (setjmp(inner.jump) == 0) {
      Call<abi::core::PushFrame>(fake.core, &inner, abi::Return_To_Frame);
      Call<abi::pdmodel::PageCount>(pdmodel, unknown);
      path = 1;
    } else {
      // The side that catches a raise pops its own frame. Without this pop the next raise would
      // come back to the inner frame instead of reaching the outer one.
      Call<abi::core::PopFrame>(fake.core);
      inner_code = Call<abi::core::ErrorCode>(fake.core);
      path = 2;
    }
    Call<abi::pdmodel::AcquirePage>(pdmodel, unknown, 0);
    path = 3;
  } else {
    Call<abi::core::PopFrame>(fake.core);
    path = path + 10;
  }
  EXPECT_EQ(path, 12);
  EXPECT_NE(inner_code, 0);
  // The second raise was for the same unknown handle, so the code left behind equals the first.
  EXPECT_EQ(Call<abi::core::ErrorCode>(fake.core), inner_code);
  // The frames are gone: outside them a bad handle answers 0 again.
  EXPECT_EQ(Call<abi::pdmodel::AcquirePage>(pdmodel, unknown, 0), 0);
}

// Both callbacks wrap the same procedure, so only the client pointer shows which registration was
// served. After `first` is destroyed, one open must give exactly one entry, carrying &two.
TEST_F(Host, DestroyedCallbackDropsItsRegistrations) {
  const abi::HostTable* acroview = fake.get_table("AcroView", abi::kTableVersion);
  const abi::Handle first = Make_Callback(reinterpret_cast<void*>(&Fake_Opened));
  const abi::Handle second = Make_Callback(reinterpret_cast<void*>(&Fake_Opened));
  ASSERT_NE(first, 0);
  // An extension handle the host did not give out gets no callback.
  EXPECT_EQ(Call<abi::core::MakeCallback>(fake.core, abi::Handle{999}, reinterpret_cast<void*>(&Fake_Opened)), 0);
  int one = 1, two = 2;
  Call<abi::acroview::RegisterNotification>(acroview, abi::kNotifyDocumentOpened, fake.extension, first,
                                            static_cast<void*>(&one));
  Call<abi::acroview::RegisterNotification>(acroview, abi::kNotifyDocumentOpened, fake.extension, second,
                                            static_cast<void*>(&two));
  Call<abi::core::DestroyCallback>(fake.core, first);
  fake.opened.clear();
  const abi::Handle document = Open_Document("doc title", Fixture());
  ASSERT_NE(document, 0);
  ASSERT_EQ(fake.opened.size(), 1u);
  EXPECT_EQ(fake.opened[0], std::make_pair(document, static_cast<void*>(&two)));
  // An open that fails is told too, without a document.
  EXPECT_EQ(Open_Document("missing", (folder_->path() / "missing.pdf").string()), 0);
  ASSERT_EQ(fake.opened.size(), 2u);
  EXPECT_EQ(fake.opened[1].first, 0);
  Close_Document(document);
}

// A document's window is captioned with the name of its file, not with the
// path or viewer URL it was opened by (a temporary copy's folder means nothing
// to the user); the plug-ins still find the document by that title.
TEST_F(Host, ADocumentsCaptionIsItsFilesName) {
  const struct {
    const char* title;
    const char* caption;
  } cases[] = {
      {"/run/user/1000/brevwin-tmp-1000/Versions.1000.a1B2c3/00000001_00000007.001/TIDE TABLES.PDF",
       "TIDE TABLES.PDF"},
      {"pdf://localhost/Z:/Records/Tide%20tables.pdf?from_tarq", "Tide tables.pdf"},
      {"plain.pdf", "plain.pdf"},
  };
  const abi::HostTable* acroview = fake.get_table("AcroView", abi::kTableVersion);
  for (const auto& c : cases) {
    const abi::Handle document = Open_Document(c.title, Fixture());
    ASSERT_NE(document, 0) << c.title;
    EXPECT_EQ(Document_Caption(document), c.caption);
    // The caption is shortened for the user, while a plug-in asking for the window's title gets
    // the full text the document was opened with.
    char title[512] = {};
    const abi::Handle window = Call<abi::acroview::DocumentWindow>(acroview, document);
    Call<abi::acroview::WindowTitle>(acroview, window, title, 512);
    EXPECT_STREQ(title, c.title);
    Close_Document(document);
  }
}

// No exception frame is pushed here, so each bad handle answers 0 instead of jumping.
TEST_F(Host, HandlesOfAClosedDocumentAreUnknown) {
  const abi::HostTable* acroview = fake.get_table("AcroView", abi::kTableVersion);
  const abi::HostTable* pdmodel = fake.get_table("PDModel", abi::kTableVersion);
  const abi::Handle document = Open_Document("pdf://localhost/Z:/doc.pdf", Fixture());
  const abi::Handle pdf = Call<abi::acroview::DocumentPdf>(acroview, document);
  const abi::Handle window = Call<abi::acroview::DocumentWindow>(acroview, document);
  char title[260] = {};
  // The count leaves out the terminator: the title has 26 characters. In the buffer of 8 below, 7
  // characters and the terminator fit.
  EXPECT_EQ(Call<abi::acroview::WindowTitle>(acroview, window, title, 260), 26);
  EXPECT_STREQ(title, "pdf://localhost/Z:/doc.pdf");
  char cut[8] = {};
  EXPECT_EQ(Call<abi::acroview::WindowTitle>(acroview, window, cut, 8), 7);
  EXPECT_STREQ(cut, "pdf://l");
  // Page indexes start at 0, so 1 is the second page. Taking page 0 would prove nothing after the
  // release, since its number equals the 0 that a bad handle answers.
  const abi::Handle page = Call<abi::pdmodel::AcquirePage>(pdmodel, pdf, 1);
  EXPECT_EQ(Call<abi::pdmodel::PageNumber>(pdmodel, page), 1);
  EXPECT_EQ(Call<abi::pdmodel::AcquirePage>(pdmodel, pdf, 2), 0);  // no third page
  Call<abi::pdmodel::ReleasePage>(pdmodel, page);
  EXPECT_EQ(Call<abi::pdmodel::PageNumber>(pdmodel, page), 0);
  ASSERT_TRUE(Close_Document(document));
  EXPECT_EQ(Call<abi::acroview::DocumentPdf>(acroview, document), 0);
  EXPECT_EQ(Call<abi::pdmodel::PageCount>(pdmodel, pdf), 0);
  EXPECT_EQ(Call<abi::acroview::WindowTitle>(acroview, window, title, 260), 0);
  EXPECT_EQ(Call<abi::acroview::DocumentPdf>(acroview, pdf), 0);  // a handle of another kind
}

}  // namespace
}  // namespace brev::pdfviewer
