#include "engine/query/browse/document_browse.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <chrono>
#include <optional>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/frame/audit.h"
#include "engine/frame/database_open.h"
#include "engine/frame/database_state.h"
#include "engine/frame/dos_time.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/host_path.h"
#include "engine/frame/index_config.h"
#include "engine/frame/index_configuration.h"
#include "engine/frame/own_files.h"
#include "engine/frame/settings_state.h"
#include "engine/frame/short_strings.h"
#include "engine/frame/store_report.h"
#include "engine/query/browse/found_document_list.h"
#include "engine/query/browse/template_html.h"
#include "engine/query/find/find_state.h"
#include "engine/query/indexing/index_records.h"
#include "engine/query/indexing/indexing_run.h"
#include "engine/readers/frame/document_names.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/document_slots.h"
#include "engine/readers/frame/format_detection.h"
#include "engine/readers/frame/format_tables.h"
#include "engine/readers/frame/reader_state.h"
#include "engine/readers/frame/token_reader.h"
#include "engine/readers/viewer/document_viewer.h"

namespace brev::engine {
namespace {

constexpr int kLookAheadLength = 80;
constexpr std::int8_t kBeyondEnd = -1;  // status 255 as a signed byte

struct CachedLine {
  std::int32_t line = -1;
  std::string text;
  std::int8_t status = 0;
  std::uint16_t paragraph = 0;
  std::uint16_t word = 0;
  std::int16_t page = 0;
};

// The start states of lines read so far, every kLineStartStride-th line,
// beside the checkpoints: a line whose neighbourhood was read once is found
// again by one seek and a few line builds. Bounded to kLineStartsMax entries
// per open document; lines beyond are reached through the checkpoints.
constexpr std::int32_t kLineStartStride = 4;
constexpr std::size_t kLineStartsMax = 131072;

class Line_Start_Index {
 public:
  void Clear() { pages_.clear(); }
  // Keeps the start state of line n when it falls on the stride.
  void Note(std::int32_t n, const Line_Checkpoint& state) {
    if (n < 1 || (n - 1) % kLineStartStride != 0) return;
    const auto at = static_cast<std::size_t>((n - 1) / kLineStartStride);
    if (at >= kLineStartsMax) return;
    // Pages come as needed, so a far line costs no copy of those before it;
    // the copies of a switched document slot share them.
    const std::size_t page = at / kPageEntries;
    if (page >= pages_.size()) pages_.resize(page + 1);
    // A page's states are written before they are read (its bits say which),
    // so a new page is not cleared: that would cost a far line as much as
    // two line builds.
    if (!pages_[page]) pages_[page] = std::make_shared_for_overwrite<Page>();
    pages_[page]->states[at % kPageEntries] = state;
    pages_[page]->known.set(at % kPageEntries);
  }
  // The last known line start at or before line n and after line floor;
  // 0 when there is none.
  std::int32_t Nearest(std::int32_t n, std::int32_t floor) const {
    for (std::int32_t line = (n - 1) / kLineStartStride * kLineStartStride + 1; line > floor;
         line -= kLineStartStride)
      if (Find(line) != nullptr) return line;
    return 0;
  }
  const Line_Checkpoint& State_Of(std::int32_t line) const { return *Find(line); }

 private:
  static constexpr std::size_t kPageEntries = 1024;
  struct Page {
    std::array<Line_Checkpoint, kPageEntries> states;
    std::bitset<kPageEntries> known;
  };

  const Line_Checkpoint* Find(std::int32_t line) const {
    const auto at = static_cast<std::size_t>((line - 1) / kLineStartStride);
    const std::size_t page = at / kPageEntries;
    if (page >= pages_.size() || !pages_[page] || !pages_[page]->known.test(at % kPageEntries)) return nullptr;
    return &pages_[page]->states[at % kPageEntries];
  }

  std::vector<std::shared_ptr<Page>> pages_;
};

struct Position {
  std::uint16_t paragraph = 0;
  std::uint16_t word = 0;
  auto operator<=>(const Position&) const = default;
};

// The browse state of the document open in the current slot.
struct BrowseState : StatePart<BrowseState> {
  bool open = false;
  TDocumentRecord record{};
  std::uint8_t format = 0;
  std::string path;

  // The document's hit list, latest position first; the current hit runs
  // from last (the earliest hit) down to first.
  Rlist hits;
  std::int32_t first = 1, last = 0, current_hit = 0;
  bool has_hits = false;
  bool hits_in_order = false;  // positions never rise from first to last
  Hit_Reference pending{};  // document 0: none

  std::vector<Line_Checkpoint> checkpoints;  // checkpoint k at k - 1
  Line_Start_Index line_starts;
  Line_Checkpoint current{}, line_start{};
  std::string token;
  int kind = token::kEnd;
  Position token_position;
  bool token_hit_decided = false;
  bool token_hit = false;
  bool paragraph_start = true;
  std::int16_t column = 0;

  std::array<CachedLine, kCachedLines> cache{};
  int next_slot = 0;
  std::int32_t last_line_read = 0;
  std::int32_t line_asked = 0;  // the line the host read last, for the key-name templates
  std::int32_t line_count = 0;
  bool several_pages = false;
  std::vector<bool> hit_lines;  // line n at n - 1, from the first pass
  bool hit_lines_known = false;  // false after stored checkpoints until a hit line is asked for
  std::string converted_file;   // the HTML work file shown in place of its source
};

BrowseState& Browse() { return Document_Part<BrowseState>(); }

// The host's one-shot choices for the next open outside the index.
struct UnindexedOpenOptions : StatePart<UnindexedOpenOptions> {
  std::uint8_t format = 0;
  std::int16_t flags = 0;
};

UnindexedOpenOptions& Next_Unindexed() { return State().Part<UnindexedOpenOptions>(); }

// A DOS date-time in days (with the time as a fraction); none when invalid.
std::optional<double> Dos_Time_To_Days(std::int32_t dos) {
  DateTimeRecord t;
  Unpack_Time(dos, t);
  if (t.year == 0) return std::nullopt;
  const std::chrono::sys_days day{std::chrono::year(t.year) / t.month / t.day};
  return static_cast<double>(day.time_since_epoch().count()) + (t.hour * 3600.0 + t.minute * 60.0 + t.second) / 86400.0;
}

std::string Record_Format_Option(const TDocumentRecord& record) {
  return Short_Field(record.format_option, sizeof record.format_option);
}

Position Hit_Position(const Hit_Reference& hit) { return {hit.paragraph, hit.word}; }

void Audit_Open_Failure() {
  if (Settings().audit.errors) Write_Audit("ERROR\",\" Document cannot be opened");
}

void Audit_Browse(const std::string& name) {
  if (Settings().audit.browses) Write_Audit("BROWSE\",\"" + Audit_Field(name) + "\"");
}

// Takes the look-ahead token; the state before it is where a line built from
// it resumes.
void Next_Look_Ahead(ReaderState& r, BrowseState& s) {
  s.current = Make_Line_Checkpoint(r, s.paragraph_start);
  s.kind = Read_Next_Token(r, s.token, kLookAheadLength);
  s.token_position = {r.paragraph, r.word};
  s.token_hit_decided = false;
}

// A word is a hit when the pending hit names its position; the list runs
// from the latest position, so the next hit in the text is one index lower.
bool Look_Ahead_Is_Hit(BrowseState& s) {
  if (s.token_hit_decided) return s.token_hit;
  s.token_hit_decided = true;
  s.token_hit = false;
  if (s.pending.document == 0 && s.has_hits && s.current_hit != 0) s.pending = s.hits.At(s.current_hit);
  if (s.kind == token::kWord && s.pending.document != 0 && Hit_Position(s.pending) == s.token_position) {
    if (s.current_hit > s.first) --s.current_hit;
    s.pending = {};
    s.token_hit = true;
  }
  return s.token_hit;
}

// Builds the display line that starts at the look-ahead token into text, or
// only passes it when text is a Line_Length: the line ends alike, with the
// same layout state and hit bookkeeping for the next line.
template <class Line>
int Read_Display_Line(ReaderState& r, BrowseState& s, Line& text) {
  s.line_start = s.current;
  s.line_start.new_paragraph = s.paragraph_start ? 1 : 0;
  text.clear();
  int status = 1;
  bool previous_hit = false;
  // The abort flag is read after every token (a reader may set it); through
  // a reference, not a look-up of the instance's state each time.
  const std::uint8_t& abort_flag = State().abort_flag;
  // Each pass places the look-ahead token; one left over starts the next line.
  for (int guard = 0; guard < 100000; ++guard) {
    const bool hit = Look_Ahead_Is_Hit(s);
    if (hit) status = 2;
    const int kind = s.kind;
    const LayoutResult result = Apply_Layout_Code(r, s.column, text, static_cast<int>(kDisplayLineMax), s.token, kind,
                                                  hit, r.line_width, s.paragraph_start);
    if (result.consumed) {
      if constexpr (std::is_same_v<Line, std::string>) {
        if (kind == token::kWord) {
          if (hit && previous_hit) Merge_Adjacent_Hit_Marks(text, s.token.size());
          previous_hit = hit;
        }
      }
      if (kind != token::kEnd) Next_Look_Ahead(r, s);
    }
    if (kind == token::kEnd) return -status;
    if (result.line_complete || abort_flag != 0) break;
  }
  return status;
}

// Moves the reader to a line start noted earlier.
void Seek_To_Line_State(ReaderState& r, BrowseState& s, const Line_Checkpoint& checkpoint) {
  Seek_Document_Reader(r, checkpoint.offset, checkpoint.secondary, checkpoint.tertiary);
  Restore_Line_Checkpoint(r, checkpoint);
  // The words read again after a seek are no new words of the document: its
  // word count (the guard against a reader that never ends) starts afresh.
  r.word_count = 0;
  s.paragraph_start = checkpoint.new_paragraph != 0;
  s.column = 0;
  Next_Look_Ahead(r, s);
  s.pending = {};
}

void Seek_To_Checkpoint(ReaderState& r, BrowseState& s, std::int32_t k) {
  Seek_To_Line_State(r, s, s.checkpoints[static_cast<std::size_t>(k - 1)]);
}

// The number of hits from the first on for which the predicate holds; in a
// list in order it holds for a leading run.
template <class Predicate>
std::int32_t Leading_Hits(const BrowseState& s, Predicate holds) {
  std::int32_t low = s.first, high = s.last + 1;
  while (low < high) {
    const std::int32_t middle = low + (high - low) / 2;
    if (holds(Hit_Position(s.hits.At(middle)))) low = middle + 1;
    else high = middle;
  }
  return low - s.first;
}

// In a list in order: whether the current hit is the next one not before
// position at (the hit after it in the list lies before at), where lines
// read in order leave it. The searches below would keep it there.
bool Points_At_Next_Hit(const BrowseState& s, const Position& at) {
  return Hit_Position(s.hits.At(s.current_hit)) >= at &&
         (s.current_hit == s.last || Hit_Position(s.hits.At(s.current_hit + 1)) < at);
}

// Points the current hit at the first hit not before the reader: forward
// past the hits after it, then back over the hits before it. A list in order
// is searched by halves, with the same result as the steps.
void Sync_Hit_Pointer(BrowseState& s) {
  if (!s.has_hits) return;
  const Position at = s.token_position;
  const bool in_order = s.hits_in_order && s.current_hit >= s.first && s.current_hit <= s.last;
  if (in_order && Points_At_Next_Hit(s, at)) {
    // Nothing to move.
  } else if (in_order) {
    // The first hit not after the reader, and the last hit not before it.
    const std::int32_t not_after = s.first + Leading_Hits(s, [&](const Position& p) { return p > at; });
    if (s.current_hit < not_after) s.current_hit = std::min(not_after, s.last);
    const std::int32_t not_before = s.first + Leading_Hits(s, [&](const Position& p) { return p >= at; }) - 1;
    if (s.current_hit > not_before) s.current_hit = std::max(not_before, s.first);
  } else {
    while (Hit_Position(s.hits.At(s.current_hit)) > at && s.current_hit < s.last) ++s.current_hit;
    while (Hit_Position(s.hits.At(s.current_hit)) < at && s.current_hit > s.first) --s.current_hit;
  }
  if (s.kind != token::kWord && Hit_Position(s.hits.At(s.current_hit)) == at && s.current_hit > s.first)
    --s.current_hit;
  s.pending = {};
  // A look-ahead word decided as a hit where it did not fit the line before
  // has just had the pointer set back onto it: it is decided again, or the
  // pointer would stay there and the later hits of its line go unmarked.
  s.token_hit_decided = false;
}

void Fill_Line_Cache_Slot(ReaderState& r, BrowseState& s, std::int32_t c) {
  CachedLine& slot = s.cache[static_cast<std::size_t>(s.next_slot)];
  slot = CachedLine{};
  if (c > s.line_count) {
    slot.status = kBeyondEnd;
    slot.paragraph = slot.word = 0xFFFF;
    slot.page = -1;
  } else {
    const int status = Read_Display_Line(r, s, slot.text);
    if (status < 0) s.line_count = c;
    slot.status = static_cast<std::int8_t>(status);
    s.line_starts.Note(c, s.line_start);
    slot.paragraph = s.line_start.paragraph;
    slot.word = s.line_start.word;
    slot.page = s.line_start.page;
  }
  slot.line = c;
  s.next_slot = (s.next_slot + 1) % kCachedLines;
  s.last_line_read = c;
}

// Passes line c on the way to a later line: its start is noted, its text is
// not built and it does not enter the cache.
void Pass_Line(ReaderState& r, BrowseState& s, std::int32_t c) {
  if (c <= s.line_count) {
    Line_Length line;
    if (Read_Display_Line(r, s, line) < 0) s.line_count = c;
    s.line_starts.Note(c, s.line_start);
  }
  s.last_line_read = c;
}

const CachedLine& Cached_Line(std::int32_t n) {
  BrowseState& s = Browse();
  for (const CachedLine& slot : s.cache)
    if (slot.line == n) return slot;
  ReaderState& r = Reader();
  std::int32_t start = n;
  if (n != s.last_line_read + 1) {
    const std::int32_t k = std::clamp<std::int32_t>((n - 1) / kLinesPerCheckpoint + 1, 1,
                                                    static_cast<std::int32_t>(s.checkpoints.size()));
    start = (k - 1) * kLinesPerCheckpoint + 1;
    if (const std::int32_t noted = s.line_starts.Nearest(n, start); noted != 0) {
      Seek_To_Line_State(r, s, s.line_starts.State_Of(noted));
      start = noted;
    } else {
      Seek_To_Checkpoint(r, s, k);
    }
  }
  // The lines on the way are only passed (their text is not built): a line
  // read after a seek costs about a line build for each of them otherwise.
  for (std::int32_t c = start; c <= n; ++c) {
    Sync_Hit_Pointer(s);
    if (c < n) {
      Pass_Line(r, s, c);
    } else {
      Fill_Line_Cache_Slot(r, s, c);
    }
  }
  const int filled = (s.next_slot + kCachedLines - 1) % kCachedLines;
  return s.cache[static_cast<std::size_t>(filled)];
}

void Reset_Line_Cache(ReaderState& r, BrowseState& s) {
  s.token.clear();
  s.cache.fill(CachedLine{});
  s.pending = {};
  s.last_line_read = 0;
  s.paragraph_start = true;
  s.column = 0;
  s.next_slot = 0;
  s.line_count = 0;
  s.checkpoints.clear();
  s.line_starts.Clear();
  s.hit_lines.clear();
  Next_Look_Ahead(r, s);
}

void Scan_Document_Lines(ReaderState& r, BrowseState& s) {
  std::string text;
  std::int32_t i = 0;
  int status = 0;
  do {
    status = Read_Display_Line(r, s, text);
    ++i;
    if ((i - 1) % kLinesPerCheckpoint == 0) {
      s.checkpoints.push_back(s.line_start);
      Send_Busy_Beat();
    }
    s.line_starts.Note(i, s.line_start);
    s.hit_lines.push_back(std::abs(status) > 1 && text.find(kHitStart) != std::string::npos);
  } while (status > 0 && !Aborted());
  s.several_pages = s.line_start.page > 1;
  s.line_count = i;
  s.last_line_read = INT32_MAX - 1;  // the next read seeks
  s.hit_lines_known = true;
}

// The checkpoints the indexing run stored with the record: blocks of an
// int16 count (at most 90), the int32 next block and 24-byte checkpoints.
// A chain that loops, overruns a block or holds more checkpoints than the
// record's lines need is damaged: error 2029, nothing read past a block.
bool Load_Stored_Checkpoints(BrowseState& s) {
  BlockManager& blocks = Database().store->blocks;
  const std::int32_t lines = s.record.line_count;
  const std::size_t needed = lines > 0 ? static_cast<std::size_t>((lines - 1) / kLinesPerCheckpoint + 1) : 0;
  std::vector<std::int32_t> visited;
  auto damaged = [&] {
    Raise_Error(err::kCorrupt, "checkpoints of " + Record_Name(s.record));
    return false;
  };
  for (std::int32_t block = s.record.first_checkpoint_block; block > 0 && !Aborted();) {
    if (std::find(visited.begin(), visited.end(), block) != visited.end()) return damaged();
    visited.push_back(block);
    const BlockRef ref = blocks.Get_Block(block);
    if (ref.data == nullptr || ref.length < 6) return damaged();
    std::int16_t count = 0;
    std::int32_t next = 0;
    std::memcpy(&count, ref.data, 2);
    std::memcpy(&next, ref.data + 2, 4);
    if (count < 0 || count > kCheckpointBlockRecords || 6 + 24 * count > ref.length ||
        s.checkpoints.size() + static_cast<std::size_t>(count) > needed) {
      blocks.Release_Block_Buffer(block);
      return damaged();
    }
    for (int i = 0; i < count; ++i) {
      Line_Checkpoint checkpoint{};
      std::memcpy(&checkpoint, ref.data + 6 + 24 * i, sizeof checkpoint);
      s.checkpoints.push_back(checkpoint);
    }
    blocks.Release_Block_Buffer(block);
    if (!s.checkpoints.empty()) s.several_pages = s.checkpoints.back().page > 1;
    Send_Busy_Beat();
    block = next;
  }
  if (s.checkpoints.empty()) return damaged();
  s.line_count = lines;
  s.last_line_read = INT32_MAX - 1;
  s.hit_lines_known = false;
  return true;
}

// The hit lines of a document opened from stored checkpoints: its lines read
// once, in order, on the first hit-line question.
void Ensure_Hit_Lines(BrowseState& s) {
  if (s.hit_lines_known) return;
  s.hit_lines.assign(static_cast<std::size_t>(std::max(s.line_count, 0)), false);
  for (std::int32_t n = 1; n <= s.line_count; ++n) {
    const CachedLine& line = Cached_Line(n);
    if (n <= static_cast<std::int32_t>(s.hit_lines.size()))
      s.hit_lines[static_cast<std::size_t>(n - 1)] =
          std::abs(line.status) > 1 && line.text.find(kHitStart) != std::string::npos;
  }
  s.hit_lines.resize(static_cast<std::size_t>(std::max(s.line_count, 0)));
  s.hit_lines_known = true;
}

void Take_Hit_Range(BrowseState& s, std::int32_t first, std::int32_t last) {
  const Rlist& result = Find().current_result;
  s.hits.Init_Rlist();
  for (std::int32_t i = std::max(first, 1); i <= std::min(last, result.Live_Count()); ++i)
    Append_Reference(s.hits, result.At(i));
  s.hits.counter = result.counter;
  s.first = 1;
  s.last = s.hits.Live_Count();
  s.current_hit = s.last;
  s.has_hits = s.first <= s.last;
  s.hits_in_order = true;
  for (std::int32_t i = s.first; i < s.last && s.hits_in_order; ++i)
    s.hits_in_order = Hit_Position(s.hits.At(i)) >= Hit_Position(s.hits.At(i + 1));
}

void Delete_Converted_File(BrowseState& s) {
  if (!s.converted_file.empty()) Remove_Own_File(Host_Path(s.converted_file));
  s.converted_file.clear();
}

// A source shown through its HTML template: the work file replaces it, as
// HTML with its own hit markup and the source's time stamp.
std::int16_t Open_Template_Rendering(ReaderState& r, BrowseState& s, const std::string& name) {
  std::string work = name;
  if (!Render_Template_HTML(work, kShortStringMax, s.format)) return 0;
  const std::int32_t stamp = Get_Current_Document_Time_Stamp(r);
  Close_Document_Reader(r);
  r = ReaderState();
  r.format = format::kHtmlRaw;
  r.flags = 64;
  const std::int16_t status = Open_Document_Reader(r, work, 0);
  if (status != 0) {
    Remove_Own_File(Host_Path(work));
    s = BrowseState{};
    return status;
  }
  s.format = format::kHtmlRaw;
  s.path = work;
  s.converted_file = work;
  r.time_stamp_override = stamp;
  Take_Hit_Range(s, 1, 0);
  Reset_Line_Cache(r, s);
  Scan_Document_Lines(r, s);
  return 0;
}

// A document shown in the viewer window: its line count is the negated
// viewer handle, unless the viewer's text mode has its lines read here too.
std::int16_t Show_In_Viewer(ReaderState& r, BrowseState& s) {
  if (!Viewer_Flags().text_mode) {
    s.line_count = -r.viewer->window;
    return 0;
  }
  Reset_Line_Cache(r, s);
  Scan_Document_Lines(r, s);
  return 0;
}

}  // namespace

// The viewer takes the browsed document's hits in text order: the list runs
// from the latest position, so the next hit is one index lower.
void Install_Browse_Viewer_Hits() {
  Install_Viewer_Hit_List({[]() -> std::optional<std::pair<std::uint16_t, std::uint16_t>> {
                             const BrowseState& s = Browse();
                             if (!s.has_hits || s.current_hit < s.first || s.current_hit > s.last) return std::nullopt;
                             const Hit_Reference hit = s.hits.At(s.current_hit);
                             return std::make_pair(hit.paragraph, hit.word);
                           },
                           [] {
                             BrowseState& s = Browse();
                             if (s.current_hit > s.first) --s.current_hit;
                           }});
}

bool Document_Changed_Since_Indexed(std::int32_t indexed_date, std::int32_t current_date, std::uint8_t format) {
  if (std::llabs(static_cast<long long>(indexed_date) - current_date) <= 2) return false;
  if (format == format::kPdf && current_date <= 0) return false;
  const std::optional<double> a = Dos_Time_To_Days(indexed_date), b = Dos_Time_To_Days(current_date);
  if (!a || !b) return true;
  const double h = std::fabs(*a - *b) * 48.0;
  return !(h < 24.0 && std::fabs(std::trunc(h + 0.5) - h) < 0.0001);
}

namespace {

// Whether the open document's file changed since it was indexed. A
// CD-optimised index is never compared: its documents were copied to the
// disc with it, and the copies carry times of their own.
bool Open_File_Changed(BrowseState& s, ReaderState& r) {
  const std::optional<Index_Configuration> index = Open_Index_Configuration();
  if (index && index->cd_optimised) return false;
  return Document_Changed_Since_Indexed(s.record.file_time, Get_Current_Document_Time_Stamp(r), s.format);
}

}  // namespace

std::int16_t Open_Found_Document(std::int32_t n, bool allow_changed) {
  const Found_Document_Entry entry = Get_Found_Document_Entry(n, true);
  if (entry.document_number == 0) {
    Raise_Error(kErrorInterrupted, "Invalid document number");
    return -1;
  }
  return Open_Indexed_Document(entry.document_number, allow_changed, entry.first_reference, entry.last_reference);
}

std::int16_t Open_Indexed_Document(std::int32_t n, bool allow_changed, std::int32_t first, std::int32_t last) {
  BrowseState& s = Browse();
  s = BrowseState{};
  Read_Document_Record(s.record, std::abs(n));
  if (Message_Area_Text() != "") {
    s = BrowseState{};
    return -1;
  }
  const std::string name = Record_Name(s.record);
  Audit_Browse(name);
  s.format = s.record.format;
  s.path = Make_Document_Path(name, s.format);
  ReaderState& r = Reader();
  r = ReaderState();
  r.format = s.format;
  r.flags = static_cast<std::uint16_t>(s.record.format_code);
  r.ident_field = Record_Format_Option(s.record);
  // A WYSIWYG document's file is tested against the index before the viewer
  // opens it, with its hits in place, as they are shown as its text arrives.
  const bool viewer = s.format == format::kWysiwyg;
  const std::int16_t status = viewer ? Open_Viewer_Source(r, s.path) : Open_Document_Reader(r, s.path, 0);
  if (status != 0) {
    s = BrowseState{};
    Audit_Open_Failure();
    return static_cast<std::int16_t>(-status);
  }
  s.open = true;
  const bool changed = Open_File_Changed(s, r);
  if (changed) {
    if (!allow_changed) {
      Release_Document();
      return -2;
    }
    first = last + 1;
  }
  if (viewer) {
    Take_Hit_Range(s, first, last);
    r.viewer_reopen = true;
    const std::int16_t opened = Open_Document_Reader(r, s.path, 0);
    r.viewer_reopen = false;
    if (opened != 0) {
      Release_Document();
      Audit_Open_Failure();
      return static_cast<std::int16_t>(-opened);
    }
    return Show_In_Viewer(r, s);
  }
  Take_Hit_Range(s, first, last);
  Reset_Line_Cache(r, s);
  if (s.record.first_checkpoint_block > 0 && !changed) {
    if (!Load_Stored_Checkpoints(s)) {
      Release_Document();
      return -1;
    }
  } else {
    Scan_Document_Lines(r, s);
  }
  if (s.format == format::kSql || s.format == format::kXml || s.format == format::kNotes)
    return Open_Template_Rendering(r, s, name);
  return 0;
}

std::int16_t Open_Unindexed_Document(const std::string& name) {
  BrowseState& s = Browse();
  s = BrowseState{};
  Audit_Browse(name);
  const UnindexedOpenOptions options = std::exchange(Next_Unindexed(), UnindexedOpenOptions{});
  std::uint8_t format = options.format;
  if (format == format::kUnknown) {
    Format_Tables().allowed.set();
    format = Detect_File_Format(name, "");
    Load_Allowed_Formats();
  }
  if (format == format::kUnknown || format == format::kBypass || format == format::kCannotOpen) return -1;
  Set_Record_Name(s.record, name);
  std::uint16_t flags = static_cast<std::uint16_t>(options.flags);
  if ((flags & rule_flag::kWysiwyg) != 0 && Is_Viewer_Format(format)) {
    format = format::kWysiwyg;
    flags = static_cast<std::uint16_t>(flags & ~rule_flag::kWysiwyg);
  }
  s.record.format = format;
  s.record.format_code = static_cast<std::int16_t>(flags);
  s.format = format;
  s.path = name;
  ReaderState& r = Reader();
  r = ReaderState();
  r.format = format;
  r.flags = flags;
  Take_Hit_Range(s, 1, 0);
  const std::int16_t status = Open_Document_Reader(r, name, 0);
  if (status != 0) {
    s = BrowseState{};
    Audit_Open_Failure();
    return static_cast<std::int16_t>(-status);
  }
  s.open = true;
  if (format == format::kWysiwyg) {
    s.line_count = -r.viewer->window;
    return 0;
  }
  Reset_Line_Cache(r, s);
  Scan_Document_Lines(r, s);
  return 0;
}

void Release_Document() {
  BrowseState& s = Browse();
  if (s.open) Close_Document_Reader(Reader());
  Delete_Converted_File(s);
  s = BrowseState{};
}

void Set_Next_Unindexed_Format(std::uint8_t format) { Next_Unindexed().format = format; }
void Set_Next_Unindexed_Flags(std::int16_t flags) { Next_Unindexed().flags = flags; }

std::int32_t Document_Line_Count() { return Browse().line_count; }
std::int32_t Document_Hit_Count() { return Browse().hits.Live_Count(); }

bool Open_Document_Changed() {
  BrowseState& s = Browse();
  return s.open && Open_File_Changed(s, Reader());
}
std::uint8_t Document_Format() { return Browse().format; }
const TDocumentRecord& Document_Record() { return Browse().record; }
const std::string& Document_Path() { return Browse().path; }
bool Document_Is_Open() { return Browse().open; }
std::int32_t Last_Line_Read() { return Browse().line_asked; }
bool Document_Has_Pages() { return Browse().several_pages; }

std::string Read_Document_Line(std::int32_t n) {
  BrowseState& s = Browse();
  if (!s.open || n < 1 || n > s.line_count) return {};
  s.line_asked = n;
  return Cached_Line(n).text;
}

std::int32_t Next_Hit_Line(std::int32_t n) {
  BrowseState& s = Browse();
  if (!s.open || !s.has_hits) return 0;
  Ensure_Hit_Lines(s);
  const std::int32_t count = static_cast<std::int32_t>(s.hit_lines.size());
  for (std::int32_t a = std::max(n, 0) + 1; a <= count; ++a)
    if (s.hit_lines[static_cast<std::size_t>(a - 1)]) return a;
  return 0;
}

std::int32_t Previous_Hit_Line(std::int32_t n) {
  BrowseState& s = Browse();
  if (!s.open || !s.has_hits) return 0;
  Ensure_Hit_Lines(s);
  const std::int32_t count = static_cast<std::int32_t>(s.hit_lines.size());
  for (std::int32_t b = std::min(n, count + 1) - 1; b >= 1; --b)
    if (s.hit_lines[static_cast<std::size_t>(b - 1)]) return b;
  return 0;
}

std::uint16_t Get_Line_Paragraph(std::int32_t n) {
  if (!Browse().open || n < 1 || n > Browse().line_count) return 0;
  return Cached_Line(n).paragraph;
}

void Find_Paragraph_Lines(std::uint16_t paragraph, std::int32_t& first, std::int32_t& last) {
  first = last = 0;
  BrowseState& s = Browse();
  if (!s.open) return;
  std::int32_t line = 1;
  for (std::size_t k = s.checkpoints.size(); k >= 1; --k) {
    if (s.checkpoints[k - 1].paragraph < paragraph) {
      line = static_cast<std::int32_t>(k - 1) * kLinesPerCheckpoint + 1;
      break;
    }
  }
  for (; line <= s.line_count && Cached_Line(line).paragraph != paragraph; ++line) {
  }
  if (line > s.line_count) return;
  first = last = line;
  while (last < s.line_count && Cached_Line(last + 1).paragraph == paragraph) ++last;
}

std::int16_t Get_Line_Page_Number(std::int32_t n) {
  BrowseState& s = Browse();
  if (!s.open || s.line_count < 1) return 0;
  return Cached_Line(std::clamp(n, 1, s.line_count)).page;
}

std::array<std::int32_t, 3> Locate_Document_Line(std::int32_t n) {
  BrowseState& s = Browse();
  if (!s.open || s.line_count < 1 || s.checkpoints.empty()) return {};
  n = std::clamp(n, 1, s.line_count);
  const std::int32_t k =
      std::min<std::int32_t>((n - 1) / kLinesPerCheckpoint + 1, static_cast<std::int32_t>(s.checkpoints.size()));
  ReaderState& r = Reader();
  Seek_To_Checkpoint(r, s, k);
  Line_Length line;  // only where the lines end
  for (std::int32_t c = (k - 1) * kLinesPerCheckpoint + 1; c <= n; ++c) {
    Sync_Hit_Pointer(s);
    if (Read_Display_Line(r, s, line) < 0) break;
  }
  s.last_line_read = INT32_MAX - 1;  // the next line read seeks
  return {s.line_start.offset, static_cast<std::int32_t>(s.line_start.secondary), s.line_start.tertiary};
}

bool Document_Shown_In_Viewer() {
  const ReaderState& r = Reader();
  return Browse().open && r.viewer && r.viewer->window != 0;
}

std::array<std::int32_t, 3> Hit_Reader_Context(std::int32_t n, bool adjust) {
  std::array<std::int32_t, 3> context{};
  BrowseState& s = Browse();
  const std::int32_t hits = s.hits.Live_Count();
  if (!s.open || n < 1 || n > hits || s.checkpoints.empty()) return context;
  const Position hit = Hit_Position(s.hits.At(hits - n + 1));
  std::int32_t k = 1;
  for (std::size_t i = 1; i <= s.checkpoints.size(); ++i) {
    const Line_Checkpoint& checkpoint = s.checkpoints[i - 1];
    if (Position{checkpoint.paragraph, checkpoint.word} >= hit) break;
    k = static_cast<std::int32_t>(i);
  }
  ReaderState& r = Reader();
  Seek_To_Checkpoint(r, s, k);
  while (s.kind != token::kEnd && s.token_position != hit) Next_Look_Ahead(r, s);
  if (s.kind != token::kEnd) {
    context = {r.position.offset, static_cast<std::int32_t>(r.position.secondary), r.position.tertiary};
    if (adjust && s.kind > 1) ++context[1];
  }
  s.last_line_read = INT32_MAX - 1;  // the next line read seeks
  return context;
}

void Merge_Adjacent_Hit_Marks(std::string& text, std::size_t token_length) {
  std::size_t at = text.size() > token_length ? text.size() - token_length : 0;
  const std::size_t later = text.rfind(kHitStart, at);
  if (later == std::string::npos) return;
  text.erase(later, 1);
  // Codes between the two words (the earlier word's end mark, attributes) go.
  for (at = later; at > 0 && text[at - 1] != kHitStart; --at) {
    const char c = text[at - 1];
    if (c >= 2 && c <= 5) text.erase(at - 1, 1);
  }
}

}  // namespace brev::engine
