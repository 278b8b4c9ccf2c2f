// The find exports as a host uses them: libombrel.so loaded by name, a real
// window of the session as the find's window, a fixture index on disk.
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/api/find_exports.h"
#include "engine/frame/database_open.h"
#include "engine/frame/multiplex.h"
#include "engine/frame/ombrel.h"
#include "engine/frame/window_message_link.h"
#include "ipcstore/testing/private_session.h"
#include "paths/paths.h"
#include "testsupport/outside_needs.h"
#include "testsupport/temp_dir.h"
#include "winmsg/winmsg.h"
#include "../../../api/tests/ombrel_exports.h"

namespace brev::engine {
namespace {

using Buffer = char[240];

std::string Text(const char* buffer) { return std::string(buffer, strnlen(buffer, 240)); }

using Ombrel = testing::Ombrel_Exports;

class FindExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(session_.id().empty());
    const std::string command = std::string(OMBREL_WRITE_FIXTURE) + " '" + temp_.path().string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ofstream(temp_.path() / "TARQ.NLI") << "ran\r\n";
    winmsg::WindowOptions options;
    options.class_name = "FindWindow";
    options.proc = [this](const winmsg::Message& m) {
      received_.emplace_back(m.data.data(), strnlen(m.data.data(), m.data.size()));
      return intptr_t{1};
    };
    window_ = winmsg::RegisterWindow(options);
    ASSERT_NE(window_, 0);
    Use_Window_Messages();
    Buffer buffer;
    TInstanceInfo info{};
    engine_.Init_Instance(window_, (temp_.path().string() + "/").c_str(), &info, &instance_, buffer);
    ASSERT_EQ(Text(buffer), "");
  }
  void TearDown() override {
    Buffer buffer;
    engine_.Close_Instance(buffer);
    Set_Host_Message_Sender(nullptr);
    winmsg::DestroyWindow(window_);
  }

  std::string Folder(const std::string& name) const { return (temp_.path() / name).string(); }

  QRB_Record Run_Find(const std::string& query, std::string* message = nullptr, std::uint8_t flags = 0) {
    Buffer buffer;
    QRB_Record summary{};
    received_.clear();
    engine_.Perform_Find(query.c_str(), flags, window_, &summary, buffer);
    if (message) *message = Text(buffer);
    return summary;
  }

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const std::string& r : received_)
      if (!r.empty() && r[0] == 'H') lines.push_back(r.substr(1));
    return lines;
  }

  const ipcstore::testing::PrivateSession session_;
  testsupport::TempDir temp_;
  Ombrel engine_;
  winmsg::HWND window_ = 0;
  std::int16_t instance_ = 0;
  std::vector<std::string> received_;
};

TEST_F(FindExportsTest, FindSendsItsLinesAndReturnsTheSummary) {
  Buffer buffer;
  engine_.Open_Database(Folder("IDX").c_str(), 0, buffer);
  ASSERT_EQ(Text(buffer), "");

  std::string message;
  QRB_Record summary = Run_Find("red car", &message);
  EXPECT_EQ(message, "");
  EXPECT_EQ(summary.references, 4);
  EXPECT_EQ(summary.counter, 2);
  EXPECT_EQ(summary.documents, 1);
  EXPECT_EQ(summary.filtered, 0);
  EXPECT_EQ(summary.sub_find_documents, 0);
  EXPECT_EQ(summary.hit_runs, 2);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"RED\t     4", "CAR\t     4", "Final Result:\t     2"}));

  // The hits, newest first: document, then paragraph and word as one int32.
  std::int32_t hit[2] = {};
  engine_.Get_Hit_Pointer(1, hit, buffer);
  EXPECT_EQ(Text(buffer), "");
  EXPECT_EQ(hit[0], 1);
  EXPECT_EQ(hit[1], 2 | (6 << 16));
  engine_.Get_Hit_Pointer(5, hit, buffer);
  EXPECT_EQ(Text(buffer), "ERROR:  Invalid hit number");
  EXPECT_EQ(hit[0], 0);
  EXPECT_EQ(hit[1], 0);

  summary = Run_Find("zebra", &message);
  EXPECT_EQ(message, " No references satisfied your search terms");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"ZEBRA\t  None", "Final Result:\t  None"}));
  engine_.Close_Find(buffer);
  engine_.Close_Find(buffer);
  EXPECT_EQ(Text(buffer), "");

  summary = Run_Find("BRAFTOME", &message);
  EXPECT_EQ(summary.references, 1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Final Result:\t  None"}));

  Run_Find("(red", &message);
  EXPECT_EQ(message, " Not enough closing brackets");
  EXPECT_TRUE(Lines().empty());

  engine_.Close_Database(buffer);
  summary = Run_Find("red", &message);
  EXPECT_EQ(message, " No database is currently selected");
  engine_.Perform_SCT_Find(1, "red", 0, window_, &summary, buffer);
  EXPECT_EQ(Text(buffer), " No database is currently selected");
}

// The search program opens an index and finds in it as this host does. With
// the index folder another account's, which anyone may write, its TARQ.SET is
// that account's word: the audit file it names outside the folder is
// refused on a message line to the host, and one named as a name in the
// folder gets the query's audit line there.
TEST_F(FindExportsTest, AFindAuditsOnlyInsideAnIndexFolderOthersMayWrite) {
  BREV_SKIP_UNLESS_ROOT("root's rights, to give the index folder to another account");
  constexpr uid_t kAnother = 65534;
  const std::filesystem::path idx = temp_.path() / "IDX", outside = temp_.path() / "PROFILE";
  const auto others_settings = [&](const std::string& text) {
    std::ofstream(idx / "TARQ.SET", std::ios::binary | std::ios::trunc) << text;
    ASSERT_EQ(::chown((idx / "TARQ.SET").c_str(), kAnother, kAnother), 0);
  };
  ASSERT_EQ(::chown(idx.c_str(), kAnother, kAnother), 0);
  std::filesystem::permissions(idx, std::filesystem::perms::all);
  others_settings("AUDITON AUDITQUERIES AUDITFILE = \"" + outside.string() + "\"\r\n");
  // Named as the search program names it.
  const std::string folder = paths::ToWindows(idx.string());
  Buffer buffer;
  received_.clear();
  engine_.Open_Database(folder.c_str(), 0, buffer);
  ASSERT_EQ(Text(buffer), "");
  const std::string refused = "MRefused AUDITFILE of " + (idx / "TARQ.SET").string() + ", a file others may write: ";
  EXPECT_TRUE(std::any_of(received_.begin(), received_.end(),
                          [&](const std::string& record) { return record.rfind(refused, 0) == 0; }))
      << ::testing::PrintToString(received_);
  Run_Find("red car");
  EXPECT_FALSE(std::filesystem::exists(outside));

  others_settings("AUDITON AUDITQUERIES AUDITFILE = AUDIT.LOG\r\n");
  engine_.Open_Database(folder.c_str(), 0, buffer);
  ASSERT_EQ(Text(buffer), "");
  Run_Find("red car");
  std::ifstream audit(idx / "AUDIT.LOG", std::ios::binary);
  const std::string lines{std::istreambuf_iterator<char>(audit), std::istreambuf_iterator<char>()};
  EXPECT_NE(lines.find("\"QUERY\",\"red car\""), std::string::npos) << lines;
}

TEST_F(FindExportsTest, ChainedDatabasesAreSearchedAsOne) {
  Buffer buffer;
  engine_.Open_Database(Folder("CHAIN").c_str(), 0, buffer);
  ASSERT_EQ(Text(buffer), "");
  TChainedDatabase table[64];
  std::int16_t count = 0;
  engine_.Get_Chained_Database_List(table, &count, buffer);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(table[0].base, 2);
  EXPECT_EQ(table[0].first, 3);
  EXPECT_EQ(table[1].last, 2);

  const QRB_Record summary = Run_Find("red");
  EXPECT_EQ(summary.documents, 4);  // three of the first database, one of the second
  std::int32_t hit[2] = {};
  engine_.Get_Hit_Pointer(1, hit, buffer);
  EXPECT_EQ(hit[0], 5);  // the sample's third document comes after the second's two
  EXPECT_EQ(Run_Find("boats").documents, 1);
  engine_.Get_Hit_Pointer(1, hit, buffer);
  EXPECT_EQ(hit[0], 2);
}

TEST_F(FindExportsTest, FiltersAndSubFindsRestrictFinds) {
  Buffer buffer;
  engine_.Open_Database(Folder("IDX").c_str(), 0, buffer);
  TFilterRecord filter;
  std::memset(&filter, 0, sizeof filter);
  std::strcpy(filter.path_contains, "\\docs\\");
  QRB_Record summary{};
  engine_.FileName_Filter(16, &filter, &summary, buffer);  // store the find's filter
  EXPECT_EQ(Run_Find("red").documents, 2);
  EXPECT_EQ(Run_Find("red").filtered, -1);
  TFilterRecord read;
  engine_.FileName_Filter(0, &read, &summary, buffer);
  EXPECT_EQ(std::string(read.path_contains, 6), "\\DOCS\\");
  EXPECT_EQ(read.path_contains[6], ' ');
  EXPECT_EQ(read.after_year, 0);

  std::memset(&filter, 0, sizeof filter);
  engine_.FileName_Filter(16, &filter, &summary, buffer);  // an empty filter lifts it
  EXPECT_EQ(Run_Find("red").documents, 3);
  std::strcpy(filter.name_like, "F*.TXT");
  engine_.FileName_Filter(17, &filter, &summary, buffer);  // filter the result
  EXPECT_EQ(summary.documents, 1);
  engine_.FileName_Filter(17, &filter, &summary, buffer);  // filters do not stack
  EXPECT_EQ(summary.documents, 1);

  Run_Find("apples");
  engine_.Set_Sub_Find(1, buffer);
  summary = Run_Find("red");
  EXPECT_EQ(summary.documents, 1);
  EXPECT_EQ(summary.sub_find_documents, 1);
  engine_.Set_Sub_Find(0, buffer);
  EXPECT_EQ(Run_Find("red").documents, 3);
}

TEST_F(FindExportsTest, EnglishFindWordSearchAndTranslation) {
  Buffer buffer;
  engine_.Open_Database(Folder("IDX").c_str(), 0, buffer);
  QRB_Record summary{};
  received_.clear();
  engine_.Perform_English_Find("Which car is red?", window_, &summary, buffer);
  EXPECT_EQ(Text(buffer), "");
  EXPECT_EQ(summary.documents, 1);  // CAR, IS and RED share a paragraph in RUNNING only
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Result\t     1"}));  // the window's only record
  engine_.Perform_English_Find("red car", window_, &summary, buffer);
  EXPECT_EQ(summary.documents, 2);  // one paragraph in CARS and RUNNING; FRUIT has them apart

  // A word of TARQ.NLI is not searched: "ran" alone finds nothing.
  engine_.Perform_English_Find("ran", window_, &summary, buffer);
  EXPECT_EQ(Text(buffer), " Cannot interpret ... please re-word.");

  char text[256] = "  the running computers  ";
  engine_.Translate_HyperString(text, buffer);
  EXPECT_EQ(std::string(text), "THE~ \\\\ RUNNING~ \\\\ COMPUTERS~");

  TWordSearchState state{};
  std::vector<std::string> words;
  for (;;) {
    char word[32] = "x";
    std::int32_t count = -1;
    engine_.Word_Search("comp", 0, word, &count, &state, buffer);
    if (word[0] == '\0') break;
    words.push_back(word);
    EXPECT_EQ(count, 1) << word;
    ASSERT_LT(words.size(), 10u);
  }
  EXPECT_EQ(words, (std::vector<std::string>{"COMPUTE", "COMPUTER", "COMPUTERS", "COMPUTING"}));
}

TEST_F(FindExportsTest, MultiplexCodesOfTheFind) {
  Buffer buffer;
  engine_.Open_Database(Folder("IDX").c_str(), 0, buffer);
  intptr_t p1 = 0, p2 = 0;
  // Code 116: the first date of a text as a DOS date-time.
  const char* text = "Due on 5 January 2001 or later";
  p1 = reinterpret_cast<intptr_t>(text);
  engine_.Tarq_Multiplex(116, &p1, &p2, buffer);
  EXPECT_EQ(p2, ((2001 - 1980) << 25) | (1 << 21) | (5 << 16));
  // Code 1: a word above the threshold is common (RED has 4 references).
  p1 = 2;
  engine_.Tarq_Multiplex(1, &p1, &p2, buffer);
  std::string message;
  Run_Find("red", &message);
  EXPECT_EQ(Lines().front(), "RED\tCommon");
  p1 = 0;
  engine_.Tarq_Multiplex(1, &p1, &p2, buffer);
  // Code 17: where a document's references start in the result.
  Run_Find("red");
  p1 = 2;
  engine_.Tarq_Multiplex(17, &p1, &p2, buffer);
  EXPECT_EQ(p2, 2);
  // Code 21: another synonym mark is dropped from a word's end.
  const char mark = '#';
  p1 = reinterpret_cast<intptr_t>(&mark);
  engine_.Tarq_Multiplex(21, &p1, &p2, buffer);
  EXPECT_EQ(Run_Find("apples#").documents, 1);
  // Code 12: plural stems; code 121: the sub-find bound from every reference.
  p1 = 2;
  engine_.Tarq_Multiplex(12, &p1, &p2, buffer);
  EXPECT_EQ(Run_Find("apples~").documents, 1);
  p1 = 1;
  engine_.Tarq_Multiplex(121, &p1, &p2, buffer);
  Run_Find("car");
  engine_.Set_Sub_Find(1, buffer);
  EXPECT_EQ(Run_Find("red").documents, 3);
}

TEST_F(FindExportsTest, HostListsAreCheckedHandles) {
  const std::int32_t a = engine_.Rlist_Create();
  const std::int32_t b = engine_.Rlist_Create();
  EXPECT_NE(a, b);
  engine_.Rlist_Append_Entry(a, nullptr);
  const Hit_Reference refs[] = {{5, 2, 9}, {5, 2, 8}, {3, 1, 1}};
  for (const Hit_Reference& r : refs) engine_.Rlist_Append_Entry(a, &r);
  QRB_Record summary{};
  engine_.Rlist_Get_QRB(a, &summary);
  EXPECT_EQ(summary.references, 3);
  EXPECT_EQ(summary.documents, 2);
  EXPECT_EQ(summary.hit_runs, 2);
  Hit_Reference got{};
  engine_.Rlist_Get_Entry(a, 2, &got);
  EXPECT_EQ(got, (Hit_Reference{5, 2, 8}));
  for (std::int32_t n : {0, 4, -7}) {
    engine_.Rlist_Get_Entry(a, n, &got);
    EXPECT_EQ(got, (Hit_Reference{0, 0, 0})) << n;
  }
  const Hit_Reference other{4, 1, 1};
  engine_.Rlist_Append_Entry(b, &other);
  std::uint8_t op[31];
  op[0] = 30;
  std::memset(op + 1, ' ', 30);
  std::memcpy(op + 1, "OR", 2);  // cut to 20 characters: "OR" and blanks
  engine_.Rlist_Oper(op, a, b);
  engine_.Rlist_Get_QRB(a, &summary);
  EXPECT_EQ(summary.references, 3);  // "OR" followed by blanks is no operator: nothing happens
  op[0] = 2;
  engine_.Rlist_Oper(op, a, b);
  engine_.Rlist_Get_QRB(a, &summary);
  EXPECT_EQ(summary.references, 4);
  op[0] = 3;
  std::memcpy(op + 1, "BAD", 3);
  engine_.Rlist_Oper(op, a, b);  // an unknown operator does nothing
  engine_.Rlist_Copy_From_To(b, a);
  engine_.Rlist_Get_QRB(a, &summary);
  EXPECT_EQ(summary.references, 5);
  engine_.Rlist_Exchange(a, b);
  engine_.Rlist_Get_QRB(a, &summary);
  EXPECT_EQ(summary.references, 1);
  engine_.Rlist_Drop(b);
  // A dropped or unknown handle does nothing and reads as an empty list.
  for (std::int32_t handle : {b, 0, 999999, -1}) {
    engine_.Rlist_Append_Entry(handle, &other);
    engine_.Rlist_Oper(op, handle, a);
    engine_.Rlist_Get_QRB(handle, &summary);
    EXPECT_EQ(summary.references, 0) << handle;
    engine_.Rlist_Get_Entry(handle, 1, &got);
    EXPECT_EQ(got.document, 0);
  }
  engine_.Rlist_Empty(a);
  engine_.Rlist_Get_QRB(a, &summary);
  EXPECT_EQ(summary.references, 0);
  const std::int32_t current = engine_.Rlist_Current_Rlist();
  engine_.Rlist_Get_QRB(current, &summary);
  EXPECT_EQ(summary.references, 0);
}

}  // namespace
}  // namespace brev::engine
