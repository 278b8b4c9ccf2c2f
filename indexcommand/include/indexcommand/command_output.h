// What an index command shows while it runs. Its lines (message, heading and
// report lines) go out as they come, control characters escaped (a line
// names documents, whose names may hold any byte). Its progress goes to a stream of its
// own: on a terminal one line rewritten in place; elsewhere (a log, a timer's
// journal) a line every few seconds and the last state of each stage (scan,
// removal, indexing, merge), so that a log tells how far a run got without a
// line per file. The scan's count of an empty folder shows only where the
// walk went no deeper: the folders above those the index's rules name are
// walked on the way to them and hold none of their files.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "indexcommand/host_records.h"

namespace brev::indexcommand {

// UTF-8 text as a terminal or a log may show it: every control character
// (C0 but the tab, DEL, C1) as \xHH, so that a document's name cannot end a
// line, start a new one or drive the terminal.
std::string ShownSafely(const std::string& text);

// What the administrator runs next after the engine's message (Windows-1252,
// as the engine gave it), where the message calls for a step of theirs;
// empty where it does not. `same_index` is the command line that names the
// same index again (the program and its place), to which the step's command
// is added.
std::string NextStepAfter(const std::string& engine_message, const std::string& same_index);

class CommandOutput {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  CommandOutput(std::ostream& lines, std::ostream& progress, bool progress_on_terminal,
                Clock clock = std::chrono::steady_clock::now);

  void Take(const HostRecord& record);
  // Leaves the last progress shown, on a line of its own.
  void Finish();

  // How often a progress line is written where it cannot be rewritten.
  static constexpr std::chrono::seconds kLogInterval{5};

 private:
  enum class Stage { kNone, kScan, kIndexing, kMerge, kRemoval };
  // The scan counter of documents met, new or checked against the index.
  static constexpr int kDocumentsMet = 3;

  void Line(const std::string& text);
  void FolderCount(const std::string& folder, const std::string& line);
  void ShowHeldFolder();
  void Progress(Stage stage, std::string text);
  void WritePending();
  void ClearFromTerminal();
  std::int32_t ScanCounter(int number) const;
  std::string ScanText() const;

  std::ostream& lines_;
  std::ostream& progress_;
  const bool terminal_;
  Clock clock_;
  Stage stage_ = Stage::kNone;
  std::string pending_;   // the latest progress text
  bool written_ = true;   // `pending_` has been written
  bool on_screen_ = false;  // terminal: a progress line stands on the screen
  std::chrono::steady_clock::time_point last_written_{};
  std::map<int, std::int32_t> scan_counters_;
  // The last folder counted empty, shown once the walk left it without
  // going below it.
  std::string held_folder_, held_line_;
};

}  // namespace brev::indexcommand
