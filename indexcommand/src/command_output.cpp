#include "indexcommand/command_output.h"

#include <string_view>

#include "codepage/codepage.h"

namespace brev::indexcommand {

namespace {

std::string Count(std::int32_t value) { return std::to_string(value); }

// The engine's word for a scan that found nothing to do. When the scan met
// no document at all, the index's rules reached no file, which the engine
// would report as up to date: the command says that instead.
constexpr std::string_view kUpToDate = "Indexes are up to date";
constexpr std::string_view kNothingScanned =
    "The scan found no document in the folders named by the index's rules (TARQ.CFG): "
    "check that they exist and can be read";

// The folder a scan's count line names ("Z:\\DOCS\\\t 3 files."), or empty for
// any other line.
std::string CountedFolder(const std::string& line) {
  const std::size_t tab = line.find("\t ");
  if (tab == std::string::npos || tab == 0 || line[tab - 1] != '\\' || !line.ends_with(" files.")) return {};
  return line.substr(0, tab);
}

// The engine's word for an index that an update left part-way (error 2008):
// no command but one that makes the index anew from its documents mends it.
constexpr std::string_view kMarkedIncomplete = "Index updates incomplete";

// The run's time so far, when the record gives it.
std::string Elapsed(const std::string& elapsed) { return elapsed.empty() ? "" : " (" + elapsed + ")"; }

void AppendEscaped(std::string& out, unsigned value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[(value >> 4) & 0xF];
  out += kHex[value & 0xF];
}

}  // namespace

std::string ShownSafely(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // C1 controls are U+0080-U+009F, in UTF-8 0xC2 0x80-0x9F.
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
        static_cast<unsigned char>(text[i + 1]) >= 0x80) {
      AppendEscaped(out, static_cast<unsigned char>(text[++i]));
    } else if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
      AppendEscaped(out, byte);
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string NextStepAfter(const std::string& engine_message, const std::string& same_index) {
  if (engine_message.find(kMarkedIncomplete) == std::string::npos) return {};
  return "the index is marked incomplete: an update of it did not end (its process was stopped or its machine "
         "went down), and no update can trust it; make it anew from its documents with: " +
         same_index + " REINDEX";
}

CommandOutput::CommandOutput(std::ostream& lines, std::ostream& progress, bool progress_on_terminal, Clock clock)
    : lines_(lines), progress_(progress), terminal_(progress_on_terminal), clock_(std::move(clock)) {}

void CommandOutput::Take(const HostRecord& record) {
  using Kind = HostRecord::Kind;
  switch (record.kind) {
    case Kind::kMessageLine:
      if (const std::string folder = CountedFolder(record.text); !folder.empty()) {
        FolderCount(folder, codepage::Cp1252ToUtf8(record.text));
        break;
      }
      Line(record.text == kUpToDate && ScanCounter(kDocumentsMet) == 0 ? std::string(kNothingScanned)
                                                                        : codepage::Cp1252ToUtf8(record.text));
      break;
    case Kind::kStatusLine:
    case Kind::kReportLine:
      Line(codepage::Cp1252ToUtf8(record.text));
      break;
    case Kind::kScanCounter:
      scan_counters_[record.counter] = record.values[0];
      Progress(Stage::kScan, ScanText());
      break;
    case Kind::kDocumentProgress:
      Progress(Stage::kIndexing, "Indexing: " + Count(record.values[0]) + " documents indexed, " +
                                     Count(record.values[1]) + " words, " + Count(record.values[2]) +
                                     " documents to go" + Elapsed(record.elapsed));
      break;
    case Kind::kMergeProgress:
      Progress(Stage::kMerge, "Merging into the index: " + Count(record.values[0]) + "%" + Elapsed(record.elapsed));
      break;
    case Kind::kRemovalProgress:
      Progress(Stage::kRemoval, "Removing: " + Count(record.values[0]) + " word references removed" +
                                    Elapsed(record.elapsed));
      break;
    case Kind::kOther:
      break;
  }
}

void CommandOutput::FolderCount(const std::string& folder, const std::string& line) {
  // The walk counts each folder before it goes below it: a folder named
  // again below the held one was only passed through on the way there.
  if (!held_folder_.empty() && !(folder.size() > held_folder_.size() && folder.starts_with(held_folder_)))
    ShowHeldFolder();
  held_folder_.clear();
  if (line.ends_with("\t No files.")) {
    held_folder_ = folder;
    held_line_ = line;
    return;
  }
  Line(line);
}

void CommandOutput::ShowHeldFolder() {
  if (held_folder_.empty()) return;
  held_folder_.clear();
  Line(held_line_);
}

void CommandOutput::Finish() {
  ShowHeldFolder();
  if (terminal_) {
    if (on_screen_) progress_ << '\n' << std::flush;
    on_screen_ = false;
    return;
  }
  WritePending();
}

std::int32_t CommandOutput::ScanCounter(int number) const {
  const auto found = scan_counters_.find(number);
  return found == scan_counters_.end() ? 0 : found->second;
}

std::string CommandOutput::ScanText() const {
  return "Scanning: " + Count(ScanCounter(1)) + " folders, " + Count(ScanCounter(2)) + " files examined, " +
         Count(ScanCounter(4)) + " new, " + Count(ScanCounter(6)) + " changed";
}

void CommandOutput::Line(const std::string& text) {
  ShowHeldFolder();
  ClearFromTerminal();
  lines_ << ShownSafely(text) << '\n' << std::flush;
  if (terminal_ && !pending_.empty()) {
    progress_ << pending_ << std::flush;
    on_screen_ = true;
  }
}

void CommandOutput::Progress(Stage stage, std::string text) {
  // The last state of a stage that has ended stays in the log.
  if (stage != stage_) WritePending();
  stage_ = stage;
  pending_ = std::move(text);
  written_ = false;
  if (terminal_) {
    ClearFromTerminal();
    progress_ << pending_ << std::flush;
    on_screen_ = true;
    written_ = true;
    return;
  }
  if (clock_() - last_written_ >= kLogInterval) WritePending();
}

void CommandOutput::WritePending() {
  if (written_ || terminal_) return;
  progress_ << pending_ << '\n' << std::flush;
  written_ = true;
  last_written_ = clock_();
}

void CommandOutput::ClearFromTerminal() {
  if (!on_screen_) return;
  progress_ << "\r\x1b[K" << std::flush;
  on_screen_ = false;
}

}  // namespace brev::indexcommand
