// Intelligent agents: saved queries run again over indexes at a chosen
// frequency, whose new results collect in a binary store of their own.
// Agents live as sections "Agent 01", "Agent 02" ... of TARQagnt.ini in the
// agent folder, or under the user's registry key when no folder is set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/frame/engine_state.h"
#include "engine/query/find/filter_record.h"

namespace brev::engine {

inline constexpr std::size_t kMaxAgents = 100;
inline constexpr std::size_t kMaxStoreItems = 4000;
inline constexpr std::size_t kMaxStoreHits = 10000;

struct [[gnu::packed]] Agent_Record {
  char name[50];  // texts NUL-terminated within their fields
  char query[200];
  char db[200];  // index folders, comma-separated
  char store[13];
  char unused;
  TFilterRecord constraint;
  char last_check[20];  // mm/dd/yy hh:nn:ss
  char freq[10];
  char status[200];
  char new_items[10];
  char query_type[4];  // "C": a query of the find syntax
};
static_assert(sizeof(Agent_Record) == 1120);
static_assert(offsetof(Agent_Record, constraint) == 464);
static_assert(offsetof(Agent_Record, last_check) == 876);
static_assert(offsetof(Agent_Record, query_type) == 1116);

std::string Agent_Text(const char* field, std::size_t width);
void Set_Agent_Text(char* field, std::size_t width, const std::string& text);
#define AGENT_TEXT(record, field) ::brev::engine::Agent_Text((record).field, sizeof (record).field)
#define SET_AGENT_TEXT(record, field, text) ::brev::engine::Set_Agent_Text((record).field, sizeof (record).field, text)

struct Agent_Table : StatePart<Agent_Table> {
  std::vector<Agent_Record> agents;
  std::string folder;        // multiplex code 109, with its "\"; empty: the registry
  std::string active_store;  // the store IA_Activate opened
  std::vector<std::string> deletions;  // names compared without case
};

Agent_Table& Agents();

void Load_Agent_File();
void Save_Agent_File();
void Free_Agent_Table();
// New := "0" in the table and where the agents live.
void Reset_Agent_New(std::int32_t n);
// "A" add, "D" delete (and its store file), "G" get, "R" replace; agent
// numbers outside the table are error 2000.
void Edit_Agent(std::int32_t n, char action, Agent_Record& record);

// Days since 30 December 1899 (the hosts' date-time), local time.
using Agent_Clock = double (*)();
Agent_Clock Set_Agent_Clock(Agent_Clock clock);
double Agent_Now();
std::optional<double> Parse_Agent_Time(const std::string& text);
std::string Format_Agent_Time(double days);
// The interval of a frequency code in days; none for codes never due.
std::optional<double> Agent_Interval(std::int32_t freq);
// LastCheck plus the interval; none when unreadable or never due.
std::optional<double> Agent_Due_Time(const Agent_Record& agent);
// The earliest due agent (later agents win ties) from now + 365 days, or one agent's due time.
void Next_Due_Agent(std::int16_t& n, double& due);

// The store of agent n: its file in the agent folder (else the engine data
// folder's "TARQ Agent\"); empty when the name is not a plain file name.
std::string Agent_Store_Path(std::int32_t n);
std::int16_t Agent_Store_Size(std::int32_t n);
std::string New_Agent_Store_Name();

struct Agent_Store_Item {
  std::string name;
  std::int32_t document = 0;
  std::uint16_t hit_count = 0;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> hits;  // paragraph, word
};
std::vector<Agent_Store_Item> Load_Agent_Store(const std::string& path);
// Writes the items not in the deletion list; false when it cannot be written.
bool Save_Agent_Store(const std::string& path, const std::vector<Agent_Store_Item>& items);
void Add_Found_Document_To_Agent_Store(std::vector<Agent_Store_Item>& items, std::int32_t found);

void Update_Store_Deletion_List(const std::string& name, std::int16_t mode);
bool Find_Store_Deletion(const std::string& name);
void Free_Store_Deletion_List();

// Runs agent n's query when its indexes changed (or forced): true when new
// items were collected. Status and LastCheck are written back.
bool Evaluate_Agent(std::int32_t n, bool forced);
// Every due agent (n = 0) or agent n forced: -1 when any collected new items.
std::int16_t Evaluate_Agents(std::int32_t n);
// The stored results of agent n as the current result (its database open):
// 1 when documents of the store are no longer in the index.
std::int16_t Activate_Agent(std::int32_t n);

// Called once at engine start-up. Multiplex code 109, the agents' folder.
void Install_Agent_Services();

}  // namespace brev::engine
