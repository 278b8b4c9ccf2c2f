// Intelligent agents: due times, the agent file and edits, store files, and
// agents evaluated and activated over two indexes built by CREATE and UPDATE.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "browse_test_support.h"
#include "engine/api/agent_exports.h"
#include "engine/frame/database_open.h"
#include "engine/frame/dos_time.h"
#include "engine/frame/host_link.h"
#include "engine/frame/multiplex.h"
#include "engine/query/find/find_state.h"
#include "engine/query/stores/agents.h"
#include "ipcstore/testing/private_session.h"
#include "winmsg/window_classes.h"

namespace brev::engine {
namespace {

// The agents' busy windows are windows of this process's session.
const auto* const kSession = ::testing::AddGlobalTestEnvironment(new ipcstore::testing::ProgramSessionEnvironment);

// Days added to the agents' clock, so a test can move time forward without waiting.
double g_offset_days = 0;
// The hook is taken out while the real time is read, or Agent_Now would call this function again
// without end. It is put back before returning, so the shift holds for the next call too.
double Shifted_Now() {
  Set_Agent_Clock(nullptr);
  const double now = Agent_Now();
  Set_Agent_Clock(Shifted_Now);
  return now + g_offset_days;
}

// Gives each test the agents' folder D:\AGENTS and a clock it can shift. The clock and the agent
// table outlive the fixture, so TearDown resets both; otherwise a later test would start with
// these agents.
class AgentTest : public testing::BrowseFixture {
 protected:
  void SetUp() override {
    BrowseFixture::SetUp();
    char folder[] = "D:\\AGENTS";
    intptr_t p1 = reinterpret_cast<intptr_t>(folder), p2 = 0;
    Tarq_Multiplex(109, &p1, &p2, buffer_);
    g_offset_days = 0;
    Set_Agent_Clock(Shifted_Now);
  }
  void TearDown() override {
    Set_Agent_Clock(nullptr);
    Agents() = Agent_Table{};
    BrowseFixture::TearDown();
  }

  static Agent_Record Agent(const std::string& name, const std::string& freq, const std::string& last_check,
                            const std::string& db = "D:\\IDX") {
    Agent_Record agent{};
    SET_AGENT_TEXT(agent, name, name);
    SET_AGENT_TEXT(agent, query, "zebra");
    SET_AGENT_TEXT(agent, db, db);
    SET_AGENT_TEXT(agent, freq, freq);
    SET_AGENT_TEXT(agent, last_check, last_check);
    SET_AGENT_TEXT(agent, query_type, "C");
    return agent;
  }
  // Goes through Agent_Now, so the result follows g_offset_days. A day has 1440 minutes: Ago(60)
  // lies 1/24 of a day back.
  std::string Ago(double minutes) { return Format_Agent_Time(Agent_Now() - minutes / 1440.0); }
  void Add(Agent_Record agent) { IA_Edit(0, "A", &agent, buffer_); }
  Agent_Record Get(std::int32_t n) {
    Agent_Record agent{};
    IA_Edit(n, "G", &agent, buffer_);
    return agent;
  }
  std::string Read(const std::string& relative) {
    std::ifstream in(root_ / relative, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
};

TEST_F(AgentTest, DueTimesFollowTheFrequencyTable) {
  // Most pairs bracket a frequency's interval: "7" is not due after 0.2 minutes (12 seconds) but
  // is after 0.3 (18 seconds). The 10079 minutes of "4" are one short of seven days. Codes "5",
  // "6", "12" and "x" are not due even after 1e6 minutes, some 694 days.
  const struct {
    const char* freq;
    double minutes_ago;
    bool due;
  } cases[] = {{"0", 10, false}, {"0", 16, true},       {"3", 23 * 60, false}, {"3", 25 * 60, true},
               {"7", 0.2, false}, {"7", 0.3, true},     {"8", 0.5, false},     {"8", 2, true},
               {"9", 4, false},   {"9", 6, true},       {"4", 10079, false},   {"6", 1e6, false},
               {"5", 1e6, false}, {"12", 1e6, false},   {"x", 1e6, false}};
  for (const auto& c : cases) {
    const std::optional<double> due = Agent_Due_Time(Agent("a", c.freq, Ago(c.minutes_ago)));
    EXPECT_EQ(due.has_value() && *due <= Agent_Now(), c.due) << c.freq << " " << c.minutes_ago;
  }
  // Month 13 and day 45 make no date, so there is no due time; an empty last check still gives
  // one.
  EXPECT_FALSE(Agent_Due_Time(Agent("a", "0", "13/45/99 00:00:00")));
  EXPECT_TRUE(Agent_Due_Time(Agent("a", "9", "")));

  std::int16_t n = 0;
  double due = 0;
  // With no agents the number stays 0 and the due time is set a year ahead.
  IA_Get_Next_Due_Agent(&n, &due, buffer_);
  EXPECT_EQ(n, 0);
  EXPECT_NEAR(due, Agent_Now() + 365, 1e-4);
  Add(Agent("daily", "3", Ago(23 * 60)));
  Add(Agent("often", "9", Ago(1)));
  Add(Agent("never", "6", Ago(1e6)));
  Add(Agent("also often", "9", Ago(1)));
  n = 0;
  IA_Get_Next_Due_Agent(&n, &due, buffer_);
  EXPECT_EQ(n, 4);  // the later of two equal due times
  // Frequency 9 checked 1 minute ago leaves 4 of its 5 minutes. The tolerance of 2e-5 days is
  // about 1.7 seconds, since last checks are kept as text in whole seconds.
  EXPECT_NEAR(due, Agent_Now() + 4.0 / 1440, 2e-5);
  // With 1 on entry the call answers for agent 1, though agent 4 is due sooner: last checked 23
  // hours ago, it has 1 hour of its day left.
  n = 1;
  IA_Get_Next_Due_Agent(&n, &due, buffer_);
  EXPECT_NEAR(due, Agent_Now() + 1.0 / 24, 2e-5);
}

TEST_F(AgentTest, TheAgentFileEditsAndStoreNames) {
  Agent_Record first = Agent("First", "3", "06/15/26 12:00:00");
  first.constraint.before_year = 2024;
  first.constraint.before_month = 2;
  first.constraint.before_day = 29;
  std::strcpy(first.constraint.name_like, "*.TXT");
  Add(first);
  Add(Agent("Second", "0", ""));
  EXPECT_STREQ(buffer_, "");
  EXPECT_EQ(AGENT_TEXT(Get(1), store), "AGENT.AAA");
  EXPECT_EQ(AGENT_TEXT(Get(2), store), "AGENT.AAB");
  EXPECT_TRUE(std::filesystem::exists(root_ / "AGENTS" / "AGENT.AAA"));
  IA_Save(buffer_);
  const std::string file = Read("AGENTS/TARQagnt.ini");
  EXPECT_NE(file.find("[Agent 01]"), std::string::npos) << file;
  EXPECT_NE(file.find("DateBefore=20240229"), std::string::npos) << file;
  EXPECT_NE(file.find("DateAfter=00000000"), std::string::npos) << file;
  EXPECT_NE(file.find("NameLike=*.TXT"), std::string::npos) << file;
  EXPECT_NE(file.find("[Agent 02]"), std::string::npos) << file;

  IA_Close(buffer_);
  IA_Load(buffer_);
  std::int16_t count = 0;
  IA_Count(&count, buffer_);
  ASSERT_EQ(count, 2);
  const Agent_Record read = Get(1);
  // Compares only the bytes before the store name. Add takes its record by value, so first still
  // has an empty store while the agent read back carries AGENT.AAA.
  EXPECT_EQ(std::memcmp(&read, &first, offsetof(Agent_Record, store)), 0);
  EXPECT_EQ(read.constraint.before_day, 29);
  EXPECT_EQ(AGENT_TEXT(read.constraint, name_like), "*.TXT");

  Agent_Record record{};
  IA_Edit(1, "D", &record, buffer_);
  EXPECT_FALSE(std::filesystem::exists(root_ / "AGENTS" / "AGENT.AAA"));
  IA_Edit(5, "G", &record, buffer_);
  EXPECT_NE(std::string(buffer_).find("Invalid agent number 5"), std::string::npos) << buffer_;
  IA_Save(buffer_);
  IA_Load(buffer_);
  IA_Count(&count, buffer_);
  EXPECT_EQ(count, 1);
  // Second was agent 2; the delete moved it up to 1, so a number kept across a delete may name
  // another agent.
  EXPECT_EQ(AGENT_TEXT(Get(1), name), "Second");

  // A store named outside its folder is neither read nor erased.
  Agent_Record outside = Agent("Outside", "0", "");
  SET_AGENT_TEXT(outside, store, "..\\IDX\\TARQ.CFG");
  Add(outside);
  // Taken from the agents' folder, the name leads to the first index's TARQ.CFG, a file that
  // exists. The empty path is what keeps the size call and the delete below away from it.
  EXPECT_EQ(Agent_Store_Path(2), "");
  EXPECT_EQ(IA_Store_Size(2, buffer_), 0);
  IA_Edit(2, "D", &record, buffer_);
  EXPECT_TRUE(std::filesystem::exists(root_ / "IDX" / "TARQ.CFG"));

  // One agent is left in the table here, so 99 of these adds fit and the last is refused; its
  // message is the one still in the buffer.
  for (int k = 0; k < 100; ++k) Add(Agent("many", "0", ""));
  EXPECT_NE(std::string(buffer_).find("Maximum entries exceeded"), std::string::npos) << buffer_;
  IA_Count(&count, buffer_);
  EXPECT_EQ(count, 100);
}

TEST_F(AgentTest, StoreFilesAreWrittenByteForByteAndReadWithinBounds) {
  std::filesystem::create_directories(root_ / "AGENTS");
  const std::vector<Agent_Store_Item> items = {{"D:\\DOCS\\A.TXT", 7, 2, {{1, 2}, {3, 4}}}, {"B", 9, 0, {}}};
  ASSERT_TRUE(Save_Agent_Store("D:\\AGENTS\\AGENT.X", items));
  const std::string bytes = Read("AGENTS/AGENT.X");
  // The layout is a 2-byte item count, then for each item a length byte and the name, a 2-byte hit
  // count, a 4-byte number and 4 bytes per hit, low byte first. The strings with zero bytes need
  // their explicit lengths, and "\x01" stands apart from "B" because one literal would read \x01B
  // as a single escape.
  const std::string expected = std::string("\x02\x00", 2) + "\x0d" + "D:\\DOCS\\A.TXT" + std::string("\x02\x00", 2) +
                               std::string("\x07\x00\x00\x00", 4) + std::string("\x01\x00\x02\x00\x03\x00\x04\x00", 8) +
                               "\x01" + "B" + std::string("\x00\x00", 2) + std::string("\x09\x00\x00\x00", 4);
  EXPECT_EQ(bytes, expected);
  // A short file keeps the items read before the cut.
  std::ofstream(root_ / "AGENTS" / "AGENT.Y", std::ios::binary) << bytes.substr(0, bytes.size() - 3);
  // The cut leaves one byte of the second item's last number, so B is dropped whole and only the
  // first item comes back.
  const std::vector<Agent_Store_Item> read = Load_Agent_Store("D:\\AGENTS\\AGENT.Y");
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].hits, items[0].hits);
  // Deleted names are left out, and the count says what was written.
  Update_Store_Deletion_List("d:\\docs\\a.txt", 1);
  ASSERT_TRUE(Save_Agent_Store("D:\\AGENTS\\AGENT.Z", items));
  // The mark in lower case matched D:\DOCS\A.TXT, so the file starts with a count of 1 and the
  // length byte of "B".
  EXPECT_EQ(Read("AGENTS/AGENT.Z").substr(0, 3), std::string("\x01\x00\x01", 3));
}

// Adds a second index in IDX2 with its own configuration and two documents, so one agent can
// search both. Both indexes are made by CREATE, and the current folder is IDX again when a test
// starts.
class AgentRoadTest : public AgentTest {
 protected:
  void SetUp() override {
    AgentTest::SetUp();
    Write("DOCS/A.TXT", "zebra in the first index\n");
    Command("CREATE");
    // A was indexed a day ago.
    Open_Database_Worker("D:\\IDX", true);
    TDocumentRecord record{};
    Read_Document_Record(record, 1);
    DateTimeRecord t;
    Unpack_Time(record.indexed_on, t);
    t.day = static_cast<std::uint16_t>(t.day > 1 ? t.day - 1 : 28);
    t.month = static_cast<std::uint16_t>(t.day == 28 ? (t.month > 1 ? t.month - 1 : 12) : t.month);
    std::int32_t indexed_on = 0;
    Pack_Time(t, indexed_on);
    record.indexed_on = indexed_on;
    Write_Document_Record(record, 1);
    Close_Database_Worker();
    Close_Database_Files();

    std::filesystem::create_directories(root_ / "IDX2");
    std::filesystem::create_directories(root_ / "DOCS2");
    Write("IDX2/TARQ.CWD", "the and of\r\na\r\n");
    Write("IDX2/TARQ.CFG", "VERSION 6\r\nUNDER D:\\\r\nASCII DOCS2\\*.TXT\r\n");
    Write("DOCS2/C.TXT", "zebra in the second index\n");
    Write("DOCS2/D.TXT", "a zebra once more\n");
    In_Second_Index([&] { Command("CREATE"); });
    Begin_Export_Call();
  }
  // Index commands work on the index of the current folder.
  template <class Work>
  void In_Second_Index(Work work) {
    // The current folder, the database folder and the configuration are shared by the whole
    // process. They are cleared before the work so that nothing of the first index carries over,
    // and again after it so that the first index is read afresh. The files are closed before the
    // way back to IDX.
    std::filesystem::current_path(root_ / "IDX2");
    Database().database_folder.clear();
    Config() = IndexConfig();
    work();
    Close_Database_Files();
    Database().database_folder.clear();
    Config() = IndexConfig();
    std::filesystem::current_path(root_ / "IDX");
  }
};

TEST_F(AgentRoadTest, NewItemsAreCollectedOnceAndActivationDropsRemovedDocuments) {
  Add(Agent("Zebras", "0", Ago(60), "D:\\IDX,D:\\IDX2"));
  IA_Save(buffer_);
  // Checked a little after the indexes were written.
  g_offset_days = 10.0 / 86400;
  // Forced: only the documents indexed since the last check are new.
  // The check's time is read on either side of it: the second may turn.
  const std::string checked_from = Format_Agent_Time(Agent_Now());
  // The find beats to a hidden window of the agents' own class.
  std::set<std::string> beaten;
  const HostMessageSender host = Set_Host_Message_Sender([&](std::int32_t window, std::uint32_t, intptr_t, intptr_t) {
    beaten.insert(winmsg::GetClassName(window).value_or("no window"));
    return intptr_t{0};
  });
  EXPECT_EQ(IA_Evaluate(1, buffer_), -1) << buffer_;
  // The sender captures the local set by reference, so it must be replaced before the test ends.
  Set_Host_Message_Sender(host);
  EXPECT_EQ(beaten, std::set<std::string>{"TARQ-INTELLIGENT-AGENT2"});
  EXPECT_EQ(State().busy_window, 0);
  EXPECT_FALSE(winmsg::IsClassRegistered("TARQ-INTELLIGENT-AGENT2"));
  const std::string checked_to = Format_Agent_Time(Agent_Now());
  Agent_Record agent = Get(1);
  EXPECT_EQ(AGENT_TEXT(agent, status), "");
  // The two new items are C.TXT and D.TXT of the second index; A.TXT does not count as new.
  EXPECT_EQ(AGENT_TEXT(agent, new_items), "2");
  EXPECT_EQ(IA_Store_Size(1, buffer_), 2);
  const std::string last_check = AGENT_TEXT(agent, last_check);
  EXPECT_TRUE(last_check == checked_from || last_check == checked_to) << last_check;

  // Due later, but the indexes did not change since.
  g_offset_days += 1.0 / 24;
  // An hour is past the interval of frequency "0", so agent number 0, which names none, still
  // reaches this one. An unchanged index gives 0 and leaves the earlier count of 2 new items
  // standing.
  EXPECT_EQ(IA_Evaluate(0, buffer_), 0);
  EXPECT_STREQ(buffer_, "TARQ Index unchanged");
  agent = Get(1);
  EXPECT_EQ(AGENT_TEXT(agent, status), "TARQ Index unchanged");
  EXPECT_EQ(AGENT_TEXT(agent, new_items), "2");

  QRB_Record summary{};
  char db_list[256] = {};
  // The result counts stored documents that are no longer in their index: 0 here, 1 after the
  // UPDATE below. Activation also sets the new items back to 0.
  EXPECT_EQ(IA_Activate(1, 0, &summary, db_list, buffer_), 0) << buffer_;
  EXPECT_EQ(std::string(db_list), "D:\\IDX,D:\\IDX2");
  EXPECT_EQ(summary.documents, 2);
  EXPECT_EQ(AGENT_TEXT(Get(1), new_items), "0");

  // Marked for deletion: gone from the file, still listed in memory.
  EXPECT_EQ(IA_ListForDel(1, 1, buffer_), 0);
  EXPECT_EQ(IA_ListForDel(1, 2, buffer_), 1);
  IA_Save_Store_With_Dels(buffer_);
  EXPECT_EQ(IA_Store_Size(1, buffer_), 1);
  EXPECT_EQ(IA_ListForDel(1, 2, buffer_), 1);
  Close_Database_Worker();

  // A document of the store removed from its index.
  std::filesystem::remove(root_ / "DOCS2" / "C.TXT");
  std::filesystem::remove(root_ / "DOCS2" / "D.TXT");
  In_Second_Index([&] { Command("UPDATE"); });
  Begin_Export_Call();
  // One item was left in the store, and both documents of the second index are gone, so it is
  // dropped and the store ends empty.
  EXPECT_EQ(IA_Activate(1, 0, &summary, db_list, buffer_), 1) << buffer_;
  EXPECT_EQ(IA_Store_Size(1, buffer_), 0);
  EXPECT_EQ(summary.documents, 0);
}

}  // namespace
}  // namespace brev::engine
