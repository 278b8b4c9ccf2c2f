// Evaluation of agents: an agent whose indexes changed since its last check
// (or that is forced) runs its query with its constraint; the found
// documents indexed at or after the last check join its store.
#include <sys/stat.h>

#include <ctime>

#include "engine/frame/database_open.h"
#include "engine/frame/database_state.h"
#include "engine/frame/doc_catalogue.h"
#include "engine/frame/dos_time.h"
#include "engine/frame/errors.h"
#include "engine/frame/files.h"
#include "engine/frame/host_path.h"
#include "engine/frame/registry_values.h"
#include "engine/frame/short_strings.h"
#include "engine/frame/store_files.h"
#include "engine/query/browse/found_document_list.h"
#include "engine/query/find/find.h"
#include "engine/query/find/find_state.h"
#include "engine/query/stores/agents.h"
#include "winmsg/window_classes.h"

namespace brev::engine {
namespace {

// Used when an agent has no last check. It parses to 2.0, as 1 January 1900 is two days after 30
// December 1899. A failed stat or an unreadable index time gives 0, which stays below it, so a
// missing TARQ.IXB does not count as changed for a new agent.
constexpr const char* kNeverChecked = "01/01/1900 00:00:00";
constexpr char kBusyWindowClass[] = "TARQ-INTELLIGENT-AGENT2";

// A hidden window of its own that an agent's find beats to while it runs, so
// that the waiting host keeps serving its messages and may interrupt; gone,
// with its class, when the evaluation ends.
class Agent_Busy_Window {
 public:
  // The class must be registered before the window is created from it. The handle goes into the
  // shared state, where code running deeper in the find can reach it without a parameter.
  Agent_Busy_Window() {
    winmsg::RegisterClass({kBusyWindowClass, [](const winmsg::Message& m) { return winmsg::DefWindowProc(m); }});
    window_ = winmsg::CreateWindow(kBusyWindowClass, "", 0, nullptr);
    State().busy_window = window_;
  }
  // Teardown runs in reverse: the shared handle is cleared first so that nothing picks up a
  // destroyed window, and the class goes last because its window must be gone by then.
  ~Agent_Busy_Window() {
    State().busy_window = 0;
    if (window_ != 0) winmsg::DestroyWindow(window_);
    winmsg::UnregisterClass(kBusyWindowClass);
  }
  // A copy would destroy the same window and unregister the class a second time.
  Agent_Busy_Window(const Agent_Busy_Window&) = delete;
  Agent_Busy_Window& operator=(const Agent_Busy_Window&) = delete;

 private:
  winmsg::HWND window_ = 0;
};

// A text that is present but does not parse gives 0, earlier than the value for a blank one.
double Last_Check(const Agent_Record& agent) {
  const std::string text = Trim_Blanks(AGENT_TEXT(agent, last_check));
  return Parse_Agent_Time(text.empty() ? kNeverChecked : text).value_or(0);
}

// Goes through text so that Parse_Agent_Time alone defines the day scale on which index stamps and
// last checks are compared. A stamp that does not parse becomes 0.
double Dos_Days(std::int32_t dos) {
  DateTimeRecord t;
  Unpack_Time(dos, t);
  return Parse_Agent_Time(std::to_string(t.month) + "/" + std::to_string(t.day) + "/" + std::to_string(t.year) + " " +
                          std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second))
      .value_or(0);
}

double File_Days(const std::string& path) {
  struct stat info {};
  if (::stat(Host_Path(path).c_str(), &info) != 0) return 0;
  std::tm local{};
  // Local time is needed because Agent_Now, which supplies the last check, also counts local time
  // by default.
  localtime_r(&info.st_mtime, &local);
  char text[40];
  std::snprintf(text, sizeof text, "%d/%d/%d %d:%d:%d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900,
                local.tm_hour, local.tm_min, local.tm_sec);
  return Parse_Agent_Time(text).value_or(0);
}

// Splits the comma-separated folder list, so "C:\A, D:\B\" gives "C:\A\" and "D:\B\". Blank
// entries are dropped, and an empty list gives no folders, which Indexes_Changed reports as
// unchanged.
std::vector<std::string> Folders_Of(const std::string& db) {
  std::vector<std::string> folders;
  std::size_t at = 0;
  while (at <= db.size()) {
    std::size_t comma = db.find(',', at);
    if (comma == std::string::npos) comma = db.size();
    std::string folder = Trim_Blanks(db.substr(at, comma - at));
    if (!folder.empty()) {
      if (folder.back() != '\\') folder += '\\';
      folders.push_back(folder);
    }
    // With no comma left this becomes size + 1 and ends the loop; a trailing comma gives one more,
    // empty round.
    at = comma + 1;
  }
  return folders;
}

// A chained index (INCLUDE lines) counts as changed; another one when its
// TARQ.IXB was written at or after the last check.
bool Indexes_Changed(const std::string& db, double last) {
  for (const std::string& folder : Folders_Of(db)) {
    if (Read_Include_Lines(folder + "TARQ.CFG")) return true;
    if (File_Days(folder + "TARQ.IXB") >= last) return true;
  }
  return false;
}

// The agent's find, its new documents into the store; the count added.
std::int32_t Collect_New_Documents(std::int32_t n, Agent_Record& agent, double last) {
  FindState& find = Find();
  Filter_From_Record(agent.constraint, find.find_filter);
  const std::string query = AGENT_TEXT(agent, query);
  // Only the type "C" takes the command query; a blank or different type runs as English.
  if (Trim_Blanks(AGENT_TEXT(agent, query_type)) == "C") Perform_Find_Query(query);
  else Perform_English_Query(query);
  // Cleared before any return, so that the agent's constraint does not narrow later finds.
  Clear_Document_Filter(find.find_filter);
  // An aborted find leaves the store file and the new-items counter as they were.
  if (Aborted() || Found_Document_Count() == 0) return 0;
  const std::string path = Agent_Store_Path(n);
  std::vector<Agent_Store_Item> items = Load_Agent_Store(path);
  std::int32_t added = 0;
  const auto& fetch = Store_Neighbours().Fetch_Found_Document;
  for (std::int32_t k = Found_Document_Count(); k >= 1; --k) {
    const std::optional<FoundDocument> found = fetch ? fetch(k) : std::nullopt;
    if (!found || Dos_Days(found->record.indexed_on) < last) continue;
    Add_Found_Document_To_Agent_Store(items, k);
    // A document already in the store has its hits replaced and is counted again.
    ++added;
  }
  if (added > 0) Save_Agent_Store(path, items);
  std::int32_t new_items = 0;
  if (!Str_To_Long(AGENT_TEXT(agent, new_items), new_items)) new_items = 0;
  // The counter adds up over evaluations until Reset_Agent_New: "3" with two more becomes "5".
  // Unreadable text counts as 0.
  SET_AGENT_TEXT(agent, new_items, std::to_string(new_items + added));
  return added;
}

}  // namespace

// Takes a 1-based number that the caller must have checked against the table. Returns true only
// when documents were collected; status and last check are saved on either path.
bool Evaluate_Agent(std::int32_t n, bool forced) {
  Agent_Table& table = Agents();
  Agent_Record& agent = table.agents[static_cast<std::size_t>(n - 1)];
  const double last = Last_Check(agent);
  bool collected = false;
  const std::string db = AGENT_TEXT(agent, db);
  if (!forced && !Indexes_Changed(db, last)) {
    Set_Message_Area_Text("TARQ Index unchanged");
  } else {
    // Lives to the end of this branch, so it covers the opening, the find and the closing of the
    // database.
    const Agent_Busy_Window busy;
    Set_Abort_Flag(0);
    Open_Database_Worker(db, false);
    // An aborted opening skips the close as well, while a find that aborts later still reaches it.
    if (!Aborted()) {
      collected = Collect_New_Documents(n, agent, last) > 0;
      Close_Database_Worker();
    }
    if (collected) Set_User_Registry_Value("AGENTS", "NewItems", "Yes");
  }
  // The status is whatever the message area shows last, so the text set for an unchanged index
  // ends up here too.
  SET_AGENT_TEXT(agent, status, Trim_Blanks(Message_Area_Text()).substr(0, 199));
  SET_AGENT_TEXT(agent, last_check, Format_Agent_Time(Agent_Now()));
  Save_Agent_File();
  return collected;
}

// A positive number forces that one agent, 0 runs those that are due, and a negative one evaluates
// none. The result is -1 when at least one agent collected documents, otherwise 0.
std::int16_t Evaluate_Agents(std::int32_t n) {
  Load_Agent_File();
  std::int16_t result = 0;
  const Agent_Table& table = Agents();
  if (n > 0) {
    if (static_cast<std::size_t>(n) <= table.agents.size() && Evaluate_Agent(n, true)) result = -1;
  } else if (n == 0) {
    for (std::size_t k = 0; k < table.agents.size(); ++k) {
      const Agent_Record& agent = table.agents[k];
      std::int32_t freq = 0;
      const std::string last_text = Trim_Blanks(AGENT_TEXT(agent, last_check));
      const std::optional<double> last = Parse_Agent_Time(last_text.empty() ? kNeverChecked : last_text);
      if (!Str_To_Long(AGENT_TEXT(agent, freq), freq) || !last) continue;
      const std::optional<double> interval = Agent_Interval(freq);
      // More than the interval must have passed: with 60 minutes, or about 0.0417 days, an agent
      // checked 59 minutes ago is skipped. A blank last check lies far enough back to be due at
      // once.
      if (!interval || Agent_Now() - *last <= *interval) continue;
      Begin_Export_Call();
      if (Evaluate_Agent(static_cast<std::int32_t>(k + 1), false)) result = -1;
    }
  }
  // Written on every path, even when nothing was due, so a waiting reader of this value sees the
  // end of the call.
  Set_User_Registry_Value("AGENTS", "Complete", "Yes");
  return result;
}

}  // namespace brev::engine
