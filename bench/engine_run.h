// What the engine benchmarks share: drive D: as the work folder, index
// commands run in an index folder and timed, and the median of repeated runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/frame/database_state.h"
#include "engine/frame/errors.h"
#include "engine/query/maintenance/index_commands.h"
#include "paths/paths.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds_Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Drive D: is the work folder, where the engine's indexes and corpora lie.
inline void Set_Drive_Map(const std::filesystem::path& work) {
  brev::paths::DriveMap map;
  map.drives['D'] = brev::paths::Drive{work.string(), ""};
  map.drives['Z'] = brev::paths::Drive{"/", ""};
  brev::paths::SetDriveMap(map);
}

// Runs one index command with the index folder as the current folder; its
// time in seconds, or -1 when it reported an error.
inline double Timed_Command(const std::filesystem::path& folder, const std::string& line) {
  std::filesystem::current_path(folder);
  brev::engine::Database().database_folder.clear();  // the command's index is the current folder's
  brev::engine::Begin_Export_Call();
  const auto start = Clock::now();
  brev::engine::Run_Index_Command_Line(line);
  const double seconds = Seconds_Since(start);
  const std::string message = brev::engine::Message_Area_Text();
  if (!message.empty()) {
    std::fprintf(stderr, "%s in %s: %s\n", line.c_str(), folder.c_str(), message.c_str());
    return -1;
  }
  return seconds;
}

// The median times in seconds of several kinds of run taken in turn (one run
// of each, `runs` times, after one warm-up run of each), so that a change of
// the machine's load falls on every kind alike.
inline std::vector<double> Interleaved_Median_Seconds(const std::vector<std::function<void()>>& kinds, int runs = 21) {
  for (const auto& run : kinds) run();
  std::vector<std::vector<double>> times(kinds.size());
  for (int i = 0; i < runs; ++i)
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      const auto start = Clock::now();
      kinds[k]();
      times[k].push_back(Seconds_Since(start));
    }
  std::vector<double> medians;
  for (std::vector<double>& t : times) {
    std::nth_element(t.begin(), t.begin() + runs / 2, t.end());
    medians.push_back(t[static_cast<std::size_t>(runs / 2)]);
  }
  return medians;
}

// The median time in seconds of `runs` runs after one warm-up run.
template <typename Run>
double Median_Seconds(Run run, int runs = 21) {
  return Interleaved_Median_Seconds({run}, runs)[0];
}

}  // namespace bench
