/*
 * Keeps the table of agents in the engine state and moves it to and from its stored form: an ini
 * file when code 109 has set a folder, otherwise the user's registry key. Loading fills the table
 * from numbered sections, edits change it in memory, and saving writes all of it back, so callers
 * must save after an edit. The rest reckons when agents are due, on one scale of local days since
 * 30 December 1899 that a replaceable clock supplies.
 */
#include "engine/query/stores/agents.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/frame/errors.h"
#include "engine/frame/files.h"
#include "engine/frame/host_path.h"
#include "engine/frame/multiplex.h"
#include "engine/frame/own_files.h"
#include "engine/frame/registry_values.h"
#include "engine/frame/short_strings.h"
#include "engine/frame/store_files.h"
#include "profile/profile.h"

namespace brev::engine {
namespace {

constexpr const char* kAgentFile = "TARQagnt.ini";
// How many sections after the last agent are removed on a save, so that this many deletions
// between two saves leave nothing behind.
constexpr int kSectionsCleared = 6;

std::string Section(std::size_t n) { return "Agent " + Long_To_Str_Width(static_cast<std::int32_t>(n), 2, true); }

// One agent value in the agent file, or under the user's registry key.
std::string Read_Value(const std::string& section, const char* key) {
  const Agent_Table& table = Agents();
  // Values longer than 255 characters do not fit and come back cut.
  char value[256] = {};
  if (!table.folder.empty()) {
    GetPrivateProfileString(section.c_str(), key, "", value, sizeof value, (table.folder + kAgentFile).c_str());
  } else {
    Get_User_Registry_Value(section, key, "", sizeof value, value);
  }
  return value;
}

void Write_Value(const std::string& section, const char* key, const std::string& text) {
  const Agent_Table& table = Agents();
  if (!table.folder.empty()) {
    WritePrivateProfileString(section.c_str(), key, text.c_str(), (table.folder + kAgentFile).c_str());
  } else {
    Set_User_Registry_Value(section, key, text);
  }
}

void Remove_Section(const std::string& section) {
  const Agent_Table& table = Agents();
  // A null key deletes the whole ini section. In the registry only the name is blanked, which is
  // enough because loading stops at the first empty name.
  if (!table.folder.empty()) WritePrivateProfileString(section.c_str(), nullptr, nullptr, (table.folder + kAgentFile).c_str());
  else Set_User_Registry_Value(section, "Name", "");
}

// Written as yyyymmdd with leading zeros, so 5 March 2024 is "20240305" and an unset date of zeros
// is "00000000".
std::string Date_Value(std::int16_t year, std::int16_t month, std::int16_t day) {
  return Long_To_Str_Width(year, 4, true) + Long_To_Str_Width(month, 2, true) + Long_To_Str_Width(day, 2, true);
}

// Text that is too short or not numeric gives the zero date, the same as an unset one.
Filter_Date Read_Date(const std::string& text) {
  std::int32_t y = 0, m = 0, d = 0;
  if (text.size() < 8 || !Str_To_Long(text.substr(0, 4), y) || !Str_To_Long(text.substr(4, 2), m) ||
      !Str_To_Long(text.substr(6, 2), d))
    return {};
  return {static_cast<std::int16_t>(y), static_cast<std::int16_t>(m), static_cast<std::int16_t>(d)};
}

double Days_From_Civil(int year, int month, int day) {
  // Days since 1970-01-01 of the proleptic Gregorian calendar.
  year -= month <= 2;
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yoe = year - era * 400;
  // Years are counted from March, which puts the leap day last. For 1 January 1970 the year
  // becomes 1969, era 4 and year 369 of it; this gives day 306, the day in the era is 135080, and
  // 584388 + 135080 - 719468 = 0.
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097.0 + doe - 719468;
}

constexpr double kUnixEpochDays = 25569;  // 1 January 1970 in days since 30 December 1899

double System_Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Days_From_Civil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) + kUnixEpochDays +
         (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
}

Agent_Clock& Clock() {
  // Made on first use, so it is ready even for a caller that runs during static initialization.
  static Agent_Clock clock = System_Now;
  return clock;
}

}  // namespace

void Install_Agent_Services() {
  // Code 109: the folder of the agents and their stores.
  Register_Multiplex_Code(109, [](intptr_t* p1, intptr_t*) {
    // The first parameter points to a value that itself holds the address of the text. A null at
    // either level gives an empty folder, which switches the settings to the registry.
    const char* text = p1 ? reinterpret_cast<const char*>(*p1) : nullptr;
    std::string folder(Cut_Short(text ? text : ""));
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    Agents().folder = folder;
  });
}

Agent_Table& Agents() { return State().Part<Agent_Table>(); }

// Stops at the field's width, so a field filled to its last byte without a terminator is still
// read within bounds.
std::string Agent_Text(const char* field, std::size_t width) { return std::string(field, strnlen(field, width)); }

void Set_Agent_Text(char* field, std::size_t width, const std::string& text) {
  // Zeroing the whole field clears the rest of a longer old text, and copying at most width - 1
  // bytes keeps a terminator.
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), std::min(text.size(), width - 1));
}

// Replaces the table, so edits not yet saved are lost. Sections must be numbered without a gap, as
// the first one without a name ends the list; agent n therefore sits at index n - 1.
void Load_Agent_File() {
  Agent_Table& table = Agents();
  table.agents.clear();
  for (std::size_t n = 1; n <= kMaxAgents; ++n) {
    const std::string section = Section(n);
    const std::string name = Read_Value(section, "Name");
    if (name.empty()) break;
    Agent_Record agent{};
    SET_AGENT_TEXT(agent, name, name);
    SET_AGENT_TEXT(agent, query, Read_Value(section, "Query"));
    SET_AGENT_TEXT(agent, db, Read_Value(section, "DB"));
    SET_AGENT_TEXT(agent, status, Read_Value(section, "Status"));
    SET_AGENT_TEXT(agent, store, Read_Value(section, "Store"));
    SET_AGENT_TEXT(agent, last_check, Read_Value(section, "LastCheck"));
    SET_AGENT_TEXT(agent, freq, Read_Value(section, "Freq"));
    SET_AGENT_TEXT(agent, query_type, Read_Value(section, "QType"));
    SET_AGENT_TEXT(agent, new_items, Read_Value(section, "New"));
    TFilterRecord& c = agent.constraint;
    Set_Agent_Text(c.path_contains, sizeof c.path_contains, Read_Value(section, "PathContains"));
    Set_Agent_Text(c.path_omits, sizeof c.path_omits, Read_Value(section, "PathOmits"));
    Set_Agent_Text(c.name_like, sizeof c.name_like, Read_Value(section, "NameLike"));
    Set_Agent_Text(c.name_unlike, sizeof c.name_unlike, Read_Value(section, "NameUnlike"));
    Set_Filter_Dates(c, Read_Date(Read_Value(section, "DateBefore")), Read_Date(Read_Value(section, "DateAfter")));
    table.agents.push_back(agent);
  }
}

void Save_Agent_File() {
  const Agent_Table& table = Agents();
  if (!table.folder.empty()) Ensure_Directory_Path(table.folder);
  std::size_t n = 0;
  for (const Agent_Record& agent : table.agents) {
    // Agents are renumbered from 1 in table order, which closes the gap that a deleted agent
    // leaves.
    const std::string section = Section(++n);
    const TFilterRecord& c = agent.constraint;
    const std::pair<const char*, std::string> values[] = {
        {"Name", AGENT_TEXT(agent, name)},
        {"Query", AGENT_TEXT(agent, query)},
        {"DB", AGENT_TEXT(agent, db)},
        {"Store", AGENT_TEXT(agent, store)},
        {"LastCheck", AGENT_TEXT(agent, last_check)},
        {"Freq", AGENT_TEXT(agent, freq)},
        {"QType", AGENT_TEXT(agent, query_type)},
        {"New", AGENT_TEXT(agent, new_items)},
        {"Status", AGENT_TEXT(agent, status)},
        {"PathContains", Agent_Text(c.path_contains, sizeof c.path_contains)},
        {"PathOmits", Agent_Text(c.path_omits, sizeof c.path_omits)},
        {"NameLike", Agent_Text(c.name_like, sizeof c.name_like)},
        {"NameUnlike", Agent_Text(c.name_unlike, sizeof c.name_unlike)},
        {"DateBefore", Date_Value(c.before_year, c.before_month, c.before_day)},
        {"DateAfter", Date_Value(c.after_year, c.after_month, c.after_day)},
    };
    for (const auto& [key, text] : values) Write_Value(section, key, text);
  }
  // Without this, an agent that has moved down one place would be loaded a second time from its
  // old last section.
  for (int k = 1; k <= kSectionsCleared; ++k) Remove_Section(Section(n + static_cast<std::size_t>(k)));
}

void Free_Agent_Table() { Agents().agents.clear(); }

// Writes just this one value instead of saving the table, so other unsaved edits stay in memory
// only. A number out of range is ignored.
void Reset_Agent_New(std::int32_t n) {
  Agent_Table& table = Agents();
  if (n < 1 || static_cast<std::size_t>(n) > table.agents.size()) return;
  SET_AGENT_TEXT(table.agents[static_cast<std::size_t>(n - 1)], new_items, "0");
  Write_Value(Section(static_cast<std::size_t>(n)), "New", "0");
}

// 'A' appends and ignores the number, 'G' copies the agent out into the record, 'R' overwrites it
// and 'D' deletes it with its store. Other letters do nothing. 'A' may also fill in the caller's
// record with a new store name.
void Edit_Agent(std::int32_t n, char action, Agent_Record& record) {
  Agent_Table& table = Agents();
  const auto count = static_cast<std::int32_t>(table.agents.size());
  if (action == 'A') {
    if (table.agents.size() >= kMaxAgents) {
      Raise_Error(kErrorDetailOnly, "Maximum entries exceeded");
      return;
    }
    if (AGENT_TEXT(record, store).empty()) SET_AGENT_TEXT(record, store, New_Agent_Store_Name());
    table.agents.push_back(record);
    return;
  }
  if (action != 'D' && action != 'G' && action != 'R') return;
  if (n < 1 || n > count) {
    Raise_Error(kErrorDetailOnly, "Invalid agent number " + std::to_string(n));
    return;
  }
  Agent_Record& agent = table.agents[static_cast<std::size_t>(n - 1)];
  if (action == 'G') {
    record = agent;
  } else if (action == 'R') {
    agent = record;
  } else {
    // The path is looked up through the table by number, so it must be taken before the entry is
    // erased; afterwards n would name the next agent.
    const std::string store = Agent_Store_Path(n);
    if (!store.empty()) Remove_Own_File(Host_Path(store));
    // Later agents move down by one, so numbers held by a caller are out of date after a delete.
    table.agents.erase(table.agents.begin() + (n - 1));
  }
}

// A null clock puts the system clock back. The previous one is returned so that the caller can
// restore it.
Agent_Clock Set_Agent_Clock(Agent_Clock clock) {
  const Agent_Clock previous = Clock();
  Clock() = clock ? clock : System_Now;
  return previous;
}

double Agent_Now() { return Clock()(); }

// M/d/yy (or a four-digit year) and an optional h:m:s.
std::optional<double> Parse_Agent_Time(const std::string& text) {
  int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0, used = 0;
  const std::string trimmed = Trim_Blanks(text);
  // The first %n records where the date ends and the second overwrites it after a full time.
  // Comparing it with the length rejects trailing text, and a count of 4 or 5 rejects a time such
  // as "10:30" without seconds.
  const int read = std::sscanf(trimmed.c_str(), "%d/%d/%d%n %d:%d:%d%n", &month, &day, &year, &used, &hour, &minute,
                               &second, &used);
  if ((read != 3 && read != 6) || static_cast<std::size_t>(used) != trimmed.size()) return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59 || year < 0)
    return std::nullopt;
  // Two-digit years turn at 50: 49 becomes 2049 and 50 becomes 1950. Format_Agent_Time writes two
  // digits, so saved times depend on this.
  if (year < 100) year += year < 50 ? 2000 : 1900;
  return Days_From_Civil(year, month, day) + kUnixEpochDays + (hour * 3600 + minute * 60 + second) / 86400.0;
}

std::string Format_Agent_Time(double days) {
  // Half a second is added before cutting to whole days so that 23:59:59.7 moves on to the next
  // day. The remainder is then -0.3 seconds and rounds to 0, giving 00:00:00 instead of an hour of
  // 24.
  const auto whole = static_cast<long long>(days + 0.5 / 86400.0);
  long long seconds = static_cast<long long>((days - static_cast<double>(whole)) * 86400.0 + 0.5);
  if (seconds < 0) seconds = 0;
  const std::time_t t = static_cast<std::time_t>((whole - static_cast<long long>(kUnixEpochDays)) * 86400 + seconds);
  std::tm utc{};
  // The day count is already in local time, so converting it as UTC keeps the clock reading;
  // localtime_r would shift it again.
  gmtime_r(&t, &utc);
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", utc.tm_mon + 1, utc.tm_mday, utc.tm_year % 100,
                utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

std::optional<double> Agent_Interval(std::int32_t freq) {
  // Minutes by frequency code: 3 is a day and 7 is 15 seconds. Codes 5 and 6 have no interval, so
  // such agents run only when forced.
  static const double kMinutes[] = {15, 60, 240, 1440, 10080, -1, -1, 0.25, 1, 5};
  if (freq < 0 || freq > 9 || kMinutes[freq] < 0) return std::nullopt;
  return kMinutes[freq] / 1440.0;
}

// No value means the agent has no schedule: its frequency is unreadable or without an interval, or
// its last check does not parse.
std::optional<double> Agent_Due_Time(const Agent_Record& agent) {
  std::int32_t freq = 0;
  if (!Str_To_Long(AGENT_TEXT(agent, freq), freq)) return std::nullopt;
  const std::optional<double> interval = Agent_Interval(freq);
  const std::string last_text = AGENT_TEXT(agent, last_check);
  if (!interval) return std::nullopt;
  // Never checked: due now.
  if (Trim_Blanks(last_text).empty()) return Agent_Now();
  const std::optional<double> last = Parse_Agent_Time(last_text);
  if (!last) return std::nullopt;
  return *last + *interval;
}

// With n at 0 or below, finds the agent due first and puts its number in n, or 0 if none falls due
// within 365 days. With a positive n, only that agent's time is returned. The limit of now + 365
// remains in due when there is no schedule or the number is invalid.
void Next_Due_Agent(std::int16_t& n, double& due) {
  const Agent_Table& table = Agents();
  due = Agent_Now() + 365;
  if (n <= 0) {
    n = 0;
    for (std::size_t k = 0; k < table.agents.size(); ++k) {
      const std::optional<double> at = Agent_Due_Time(table.agents[k]);
      // Equal times go to the later agent in the table, as the comparison also accepts a tie.
      if (at && *at <= due) {
        due = *at;
        n = static_cast<std::int16_t>(k + 1);
      }
    }
    return;
  }
  if (static_cast<std::size_t>(n) > table.agents.size()) {
    Raise_Error(kErrorDetailOnly, "Invalid agent number " + std::to_string(n));
    return;
  }
  if (const std::optional<double> at = Agent_Due_Time(table.agents[static_cast<std::size_t>(n - 1)])) due = *at;
}

}  // namespace brev::engine
