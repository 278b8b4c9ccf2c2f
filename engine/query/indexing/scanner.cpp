// The indexing scanner: folder walks, file classification, the scan list,
// its counters and trace, latency and time-stamp tests, and TARQ.NET.
#include "engine/query/indexing/scanner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "paths/paths.h"
#include "engine/frame/case_tables.h"
#include "engine/frame/clock.h"
#include "engine/frame/code_pages.h"
#include "engine/frame/database_open.h"
#include "engine/frame/database_state.h"
#include "engine/frame/document_files.h"
#include "engine/frame/dos_time.h"
#include "engine/frame/errors.h"
#include "engine/frame/file_modes.h"
#include "engine/frame/held_index_folder.h"
#include "engine/frame/host_messages.h"
#include "engine/frame/host_path.h"
#include "engine/frame/index_config.h"
#include "engine/frame/input_file.h"
#include "engine/frame/names.h"
#include "engine/frame/neighbours.h"
#include "engine/frame/own_files.h"
#include "engine/frame/short_strings.h"
#include "engine/frame/vocab_tree.h"
#include "engine/query/indexing/current_index_store.h"
#include "engine/query/indexing/indexing_run.h"
#include "engine/query/indexing/record_sort.h"
#include "engine/readers/containers/chm_pages.h"
#include "engine/readers/containers/zip_archive.h"
#include "engine/readers/formats/mail_reader.h"
#include "engine/readers/frame/document_names.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/format_detection.h"
#include "engine/readers/frame/format_tables.h"
#include "engine/readers/sources/act_source.h"
#include "engine/readers/sources/dms_source.h"
#include "engine/readers/sources/external_module.h"
#include "engine/readers/sources/ftp_source.h"
#include "engine/readers/sources/mail_store_source.h"
#include "engine/readers/sources/notes_source.h"
#include "engine/readers/sources/sql_source.h"

namespace brev::engine {

namespace {

constexpr char kScanTrace[] = "C:\\TARQLOG.TXT";

std::string Upper(std::string_view text) { return Upper_Case_String(text); }

std::string ExtensionOf(const std::string& path) { return Upper(File_Extension(path)); }

bool WriteScanEntry(const Scan_List_Entry& entry) {
  ScanState& scan = Scan();
  if (!scan.list) return false;
  // Annotation_Already_Listed reads entries back between writes and moves the file position, so
  // each write first seeks to the end.
  Record_File_Seek(*scan.list, Record_File_Size(*scan.list));
  std::int16_t written = 0;
  scan.list->io_result = 0;
  Block_Write(*scan.list, &entry, 1, written);
  if (written != 1 || scan.list->io_result != 0) {
    Raise_Error(2009, "cannot write file TARQ.$$$");
    return false;
  }
  return true;
}

// Minutes of a DOS date-time as the latency counts them (365-day years).
std::int64_t LatencyMinutes(const DateTimeRecord& t) {
  // The extra 0 in front lets the month be the index: 1 March is 59 + 1 = day 60. A month out of
  // range is counted as January, which keeps the index inside the table.
  static constexpr int kDaysBefore[] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const int month = t.month >= 1 && t.month <= 12 ? t.month : 1;
  return static_cast<std::int64_t>(t.year) * 525600 + (t.day + kDaysBefore[month]) * 1440LL + t.hour * 60LL + t.minute;
}

// Stamps that unpack to year 0 hold no date, and the callers then do no arithmetic with them.
bool IsDateTime(std::int32_t dos) {
  DateTimeRecord record;
  Unpack_Time(dos, record);
  return record.year != 0;
}

void FlushCounters() {
  Scan_Counters& c = Counters();
  for (int n = 1; n <= 6; ++n) {
    // Putting the last sending far back gets past the rate limit in Bump_Scan_Counter, and adding
    // 0 then sends the final value. Without this the host could be left with a count from some
    // ticks before the end.
    c.sent_tick[static_cast<std::size_t>(n)] = -1000;
    Bump_Scan_Counter(n, 0);
  }
}

bool OptionsChanged() {
  const TIndexHeader& h = Store().blocks.Header();
  const IndexConfig& config = Config();
  // One configuration value holds two of the header's settings: title_contains_sum in its low byte
  // and title_after in the bits above it. A difference in any of these options makes
  // Scan_For_Documents stop before it lists anything.
  return h.title_contains_sum != (config.title_settings & 0xFF) || h.title_after != (config.title_settings >> 8) ||
         (h.date_recognition != 0) != config.date_recognition ||
         (h.number_recognition != 0) != config.number_recognition ||
         (h.summary_indexing != 0) != config.summary_indexing ||
         (h.file_name_indexing != 0) != config.file_name_indexing || h.language != config.language ||
         (h.dot_handling != 0) != config.dot_handling;
}

// Folder of the TARQ.CFG, with its backslash, in upper case.
std::string ConfigFolder() {
  std::string folder = Upper(Config().folder);
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}

// Static folders are not walked, so their documents keep the bit they started the scan with.
// Clearing it here treats them as documents found unchanged, and counter 5 goes up as it does in
// List_Document.
void Process_Statics() {
  IndexConfig& config = Config();
  ScanState& scan = Scan();
  const std::int32_t count = Store().catalogue.Record_Count();
  for (std::int32_t d = 1; d <= count && !Aborted(); ++d) {
    if (!scan.bits.Test_Document_Bit(d)) continue;
    TDocumentRecord record{};
    Read_Document_Record(record, d);
    const std::string name = Record_Name(record);
    if (name.empty()) continue;
    const std::string full = Upper(Expand_File_Name(name));
    for (const std::string& folder : config.statics) {
      // An empty folder would be the beginning of every name and is passed over. The loop ends at
      // the first match, so a document under two static folders is counted once.
      if (!folder.empty() && full.rfind(folder, 0) == 0) {
        scan.bits.Clear_Document_Bit(d);
        Bump_Scan_Counter(5, 1);
        break;
      }
    }
  }
}

// True when an entry of the folder has a name a listed document can hold.
bool Fits_Document_Name(const std::string& folder, const std::string& entry) {
  // Strictly less than the limit, which leaves one character for the backslash that
  // Scan_Directory_Tree puts after a subfolder's name.
  return folder.size() + entry.size() < kShortStringMax;
}

// A file or folder whose name the index cannot hold is said in the run's
// messages and its report, as a document that cannot be opened is, never
// passed over unsaid. The scan runs before the run's TARQ.LOG is begun.
void Tell_Name_Too_Long(const std::string& path) {
  const std::string line = "NAME TOO LONG TO INDEX: " + path;
  Send_Message_Line(line);
  Send_Report_Line(line);
}

// The entries of a folder's listing whose names are another's there but for
// case. The index keeps names upper-cased, so such entries share one name,
// and that name leads to one of them only.
std::unordered_set<std::string> Names_Alike_But_For_Case(const std::vector<std::string>& entries) {
  // Counts the entries by upper-cased name, then picks out the host's own spellings of those met
  // more than once: "Readme" and "README" are both returned, a lone "notes" is not.
  std::unordered_map<std::string, int> kept_as;
  for (const std::string& entry : entries) ++kept_as[Upper_Case_String(entry)];
  std::unordered_set<std::string> alike;
  for (const std::string& entry : entries)
    if (kept_as[Upper_Case_String(entry)] > 1) alike.insert(entry);
  return alike;
}

// Whether the entry `search` just found is what its name in the index,
// `path`, leads to. One that shares its name with another entry but for case
// and is not the one it leads to is said in the run's messages and its
// report, with its own name, and passed over: indexed under that name it
// would be the other one, read twice.
bool Reached_By_Its_Name(const DosSearchRecord& search, const std::string& path,
                         const std::unordered_set<std::string>& alike) {
  // Nearly every entry leaves here, so the path is looked up on the host only for names that
  // clash.
  if (!alike.contains(search.host_name)) return true;
  // Host_Path turns the index's name back into the file it leads to. Only the entry with exactly
  // that path is taken, so one of two clashing entries is indexed under the shared name.
  std::string reached = Host_Path(path);
  while (reached.size() > 1 && reached.back() == '/') reached.pop_back();
  const std::string itself = search.folder + "/" + search.host_name;
  if (reached == itself) return true;
  const std::string line = "NOT INDEXED, ITS NAME IS ANOTHER'S BUT FOR CASE: " + itself;
  Send_Message_Line(line);
  Send_Report_Line(line);
  return false;
}

}  // namespace

ScanState& Scan() { return State().Part<ScanState>(); }

namespace {

// What the readers hand back while the scanner walks a container or an
// outside source: their members join the scan list as any file does.
class Scanner_Member_List final : public Scan_Members {
 public:
  Scan_Rule& Rule() override { return Scan(); }
  void Add(const std::string& path, const DosSearchRecord& entry, std::string name) override {
    Add_File_To_Scan_List(path, entry, std::move(name));
  }
  void Scan_File(const std::string& path, DosSearchRecord& entry, int& count, const std::string& name) override {
    // The engine:: is needed: without it the name would find this class's own Scan_File and not
    // the scanner's function.
    engine::Scan_File(path, entry, count, name);
  }
  void Log_Line(std::string_view text) override { Log_Scan_Line(text); }
  void Bump_Counter(int n, std::int32_t increment) override { Bump_Scan_Counter(n, increment); }
  void Count_Line(const std::string& place, std::int32_t count) override { Send_Files_Count_Line(place, count); }
};

}  // namespace

// The list has no data of its own; all it does goes to the shared ScanState, so one object serves
// every reader.
Scan_Members& Scanner_Members() {
  static Scanner_Member_List members;
  return members;
}

void Log_Scan_Line(std::string_view text) {
  if (!Scan().trace) return;
  // The trace is the owner's alone and is never written through a link.
  const std::string path = Host_Path(kScanTrace);
  // Opened and closed for each line, so the trace is complete up to the last line even if the scan
  // breaks off. A failure to open is passed over, as the scan does not depend on the trace.
  const int fd = Open_Own_File(path, O_WRONLY | O_APPEND | O_CREAT, 0600);
  if (fd < 0) return;
  struct stat info {};
  // Tested on the open descriptor and not on the path, so the file tested is the file written: a
  // regular one that belongs to this user.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid()) {
    const std::string line = std::string(text) + "\r\n";
    [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
  }
  ::close(fd);
}

void Reset_Scan_Counters() {
  Scan_Counters& c = Counters();
  c.value = {};
  // The early tick lets the first change of each counter be sent at once.
  c.sent_tick.fill(-1000);
  Send_Host_Message('A', nullptr, 0);
}

// Adds to counter 1 to 6 and tells the host, at most once in eight ticks for each counter. Values
// held back are not lost, since the next message carries the full count and FlushCounters sends
// the last one.
void Bump_Scan_Counter(int n, std::int32_t increment) {
  if (n < 1 || n > 6) return;
  Scan_Counters& c = Counters();
  const auto i = static_cast<std::size_t>(n);
  c.value[i] += increment;
  const std::int32_t now = Tick_Count_55();
  if (now - c.sent_tick[i] <= 7) return;
  c.sent_tick[i] = now;
  // Counter 5 counts documents found unchanged, but the host is sent what remains of the index:
  // with 100 documents and 97 found, it gets 3.
  const std::int32_t value = n == 5 ? Store().blocks.Header().document_count - c.value[i] : c.value[i];
  // The message is the counter's number in the first two bytes, two zero bytes, and the value in
  // the last four.
  std::uint8_t payload[8] = {};
  const auto number = static_cast<std::int16_t>(n);
  std::memcpy(payload, &number, 2);
  std::memcpy(payload + 4, &value, 4);
  Send_Host_Message('B', payload, sizeof payload);
}

// Tells whether a file has been left alone long enough to be indexed. With a latency of 30, a file
// stamped 20 minutes ago waits for a later scan. A stamp in the future does not pass either. dBase
// files, or a latency of 0, skip the test.
bool Latency_Passed(std::int32_t time_stamp) {
  if (Scan().format == format::kDbase || Config().latency == 0) return true;
  DateTimeRecord then, now;
  Unpack_Time(time_stamp, then);
  Unpack_Time(Dos_Now(), now);
  const std::int64_t t = LatencyMinutes(then), n = LatencyMinutes(now);
  if (t > n) return false;
  return n - t >= Config().latency;
}

bool Time_Stamp_Changed(const std::string& name, std::int32_t stored, std::int32_t current, std::uint8_t format) {
  if (stored == current) return false;
  if (format != format::kDbase && format != format::kExternal && format != format::kCompuserve &&
      format != format::kSql && format != format::kEmail) {
    // DOS times count seconds in steps of two, so stamps of one file may differ by the last bit.
    // An odd stored stamp and the value one above it count as the same.
    if ((stored & 1) != 0 && stored == current + 1) return false;
    if (IsDateTime(stored) && IsDateTime(current)) {
      const double seconds = std::difftime(Time_Of_Dos(stored), Time_Of_Dos(current));
      // A difference of whole half hours below twelve hours is taken for a shift of the clock,
      // such as summer time, and not for a change. 3600 seconds give 2.0 and no change; 3700 give
      // about 2.06 and a change; twelve hours give 24 and a change.
      const double half_hours = std::fabs(seconds) / 1800.0;
      if (half_hours < 24 && std::fabs(half_hours - std::round(half_hours)) < 0.0001) return false;
    }
    return true;
  }
  if (format == format::kEmail) {
    const std::string upper = Upper(name);
    // For these mail names the stamps must be at least an eighth of a day, three hours, apart to
    // count as a change, and a stamp without a date counts as none.
    if (upper.rfind("MAPI:", 0) == 0 || upper.rfind("PUBLIC:", 0) == 0) {
      if (!IsDateTime(stored) || !IsDateTime(current)) return false;
      return std::fabs(std::difftime(Time_Of_Dos(stored), Time_Of_Dos(current))) >= 0.125 * 86400;
    }
  }
  return true;
}

namespace {

// Declared ahead because Add_File_To_Scan_List calls it before its definition, and
// Add_Annotation_File in turn calls that function.
bool List_Document(const std::string& path, const DosSearchRecord& search, std::string& name);

// The time stamp a document read from a message's attachment (the
// attachment, or a member of an archive attached) is compared by: the one
// its reader gives it. That is the message's date; for a message without
// one, the time the attachment was extracted to be read, which is never
// older than the message's file while that file is unchanged, and inside an
// archive attached the member's own.
std::int32_t Attachment_Time_Stamp(const std::string& full_name, std::int32_t listed, std::int32_t stored) {
  const ScanState& scan = Scan();
  if (scan.attachment.message.empty()) return listed;
  const std::optional<Attachment_Name_Parts> parts = Attachment_Name_Parts_Of(full_name);
  // The attachment noted in the scan state must be the very one this name belongs to; for any
  // other document the listed time stands.
  if (!parts || parts->message != scan.attachment.message || parts->key != scan.attachment.key) return listed;
  if (scan.attachment_date != 0) return scan.attachment_date;
  if (!parts->member.empty() || parts->message != scan.walk_path) return listed;
  const std::time_t message = Time_Of_Dos(scan.walk_time), extracted = Time_Of_Dos(stored);
  // An extraction time not older than the message's file shows the message has not been written
  // since, so the stored stamp is handed back and compares equal. Otherwise the message's own file
  // time is used, which differs from the stored one and so can show a change.
  return message != -1 && extracted != -1 && extracted >= message ? stored : scan.walk_time;
}

// The POSIX path of the file a document the scan lists under `name` (its
// full name) is read from: where the walk found it, or the file that holds
// it, the name taken apart as the readers take it. So a message's
// attachment, which the scan reads from a work file of its own, is read
// from the message. "" when it is no local file.
std::string Listed_File_Path(const std::string& name, std::uint8_t format) {
  const ScanState& scan = Scan();
  if (name == scan.walk_path) return scan.walk_posix;
  const std::string file = Document_Name_Parts_Of(name, format).file;
  if (file.empty()) return {};
  return file == scan.walk_path ? scan.walk_posix : Host_Path(file);
}

// The host's filter on a document the scan lists: its name, then the POSIX
// path of its file, so that the host need not look the name up again, and
// where that is the file the walk is at, what the walk found of it, so that
// the host need not look at it again (utility_exports.h).
bool Host_Filter_Takes(const std::string& name, const std::string& posix_path) {
  const ScanState& scan = Scan();
  // Sized for the longest short string, the path with its closing zero, the flag byte and three
  // four-byte values. It is filled with zeros, so the path's end and a flag of 0 are there without
  // being written.
  std::vector<std::uint8_t> buffer(256 + posix_path.size() + 2 + 12, 0);
  Set_Short_Field(buffer.data(), 256, name);
  // The path starts right after the characters of the name and not at byte 256: for a name of 10
  // characters it begins at byte 11.
  std::uint8_t* at = buffer.data() + 1 + buffer[0];
  std::memcpy(at, posix_path.data(), posix_path.size());
  at += posix_path.size() + 1;
  // Mode, owner and group belong to the file the walk is at, so they go along only when the
  // document is read from that same file.
  if (!posix_path.empty() && posix_path == scan.walk_posix) {
    *at++ = 1;
    for (const std::uint32_t value : {scan.walk_mode, scan.walk_owner, scan.walk_group}) {
      std::memcpy(at, &value, 4);
      at += 4;
    }
  }
  return scan.filter_hook(1, buffer.data()) != 0;
}

// The folder part of a listed name, with its last backslash.
std::string Folder_Part(const std::string& name) {
  const std::size_t slash = name.rfind('\\');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// Annotation_Already_Listed: the notes of a folder's documents are listed
// beside them, so the scan list is read back only over the entries of the
// name's folder.
bool Annotation_Already_Listed(const std::string& name) {
  const std::string folder = Folder_Part(name);
  // Read from the newest entry back and stopped at the first one from another folder, which spares
  // reading the whole list for each notes file. A read error also ends the search with false.
  for (std::int64_t i = Scan_List_Count() - 1; i >= 0; --i) {
    Scan_List_Entry entry{};
    if (!Read_Scan_Entry(i, entry)) return false;
    const std::string listed = Short_Field(entry.name, sizeof entry.name);
    if (listed == name) return true;
    if (Folder_Part(listed) != folder) return false;
  }
  return false;
}

// Read_Annotation_Summary: the notes file's time and a size of its lines;
// accepted when it holds an entry header line (" NOTE " in a short line).
bool Read_Annotation_Summary(const std::string& file, DosSearchRecord& search) {
  search.size = 0;
  Input_File in(Host_Path(file));
  if (!in) return false;
  RecordFile record;
  // The time comes from the notes file itself. If it cannot be opened this way, the time copied
  // from the document's entry stays.
  if (record.file.Open(Host_Path(file), FileAccessMode::kRead, OpenDisposition::kOpenExisting) == kIoOk) {
    std::int32_t time = 0;
    Get_File_Time(record, time);
    search.time = time;
    record.file.Close();
  }
  bool accepted = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = line.substr(0, 80);
    // The size is made up from the lines, each cut to 80 characters and counted with two for its
    // line end: a line of three characters adds 5. That is why reading goes on after a header line
    // has been found.
    search.size += static_cast<std::int32_t>(line.size()) + 2;
    if (line.size() < 18 && line.find(" NOTE ") != std::string::npos) accepted = true;
  }
  return accepted;
}

// Add_Annotation_File: with ANNOTATIONINDEXING, a document's notes file is
// listed beside it as a document of format 44.
void Add_Annotation_File(const std::string& name, const DosSearchRecord& search) {
  ScanState& scan = Scan();
  if (!Config().annotation_indexing || scan.format == format::kDbase) return;
  // A notes file has no notes file of its own. This also ends the recursion, since listing a notes
  // file comes back here through Add_File_To_Scan_List.
  if (Upper(name).size() >= 4 && Upper(name).substr(name.size() - 4) == ".ANN") return;
  std::string notes = Annotation_File_Name(name);
  const std::string folder = ConfigFolder();
  if (!folder.empty() && Upper(notes).rfind(folder, 0) == 0) notes.erase(0, folder.size());
  // List_Document takes the format from the scan state, so it is changed for the notes file and
  // put back afterwards; a container being walked may still have members to list.
  const std::uint8_t format = scan.format;
  scan.format = format::kAnnotation;
  DosSearchRecord notes_search = search;
  if (Read_Annotation_Summary(notes, notes_search)) Add_File_To_Scan_List(notes, notes_search, notes);
  scan.format = format;
}

}  // namespace

// The name is taken by value because List_Document may cut the index folder off its front, and the
// notes file is then looked for under the shortened name.
void Add_File_To_Scan_List(const std::string& path, const DosSearchRecord& search, std::string name) {
  if (List_Document(path, search, name)) Add_Annotation_File(name, search);
}

namespace {

// Steps 1 to 8 of listing one document; true when the annotation step follows.
bool List_Document(const std::string& path, const DosSearchRecord& search, std::string& name) {
  // A name the index does not know is written to the list as new once its latency has passed. A
  // known one is compared with its stored record: unchanged, its bit is cleared and nothing is
  // written; changed, it is written and its bit stays set.
  ScanState& scan = Scan();
  IndexStore& store = Store();
  // Kept before the folder is cut off, because finding the file and matching an attachment both
  // need the full name.
  const std::string full_name = name;
  const std::string prefix = ConfigFolder();
  if (!prefix.empty() && Upper(name).rfind(prefix, 0) == 0) name.erase(0, prefix.size());
  if (name.size() > kShortStringMax) {  // never cut
    Tell_Name_Too_Long(full_name);
    return false;
  }
  if (scan.filter_hook != nullptr && !Host_Filter_Takes(name, Listed_File_Path(full_name, scan.format))) return false;
  if (scan.format == format::kHtmlRaw)
    scan.flags = static_cast<std::uint16_t>((scan.flags & ~rule_flag::kHtml) | rule_flag::kWideLines);
  Scan_List_Entry entry{};
  Set_Short_Field(entry.name, sizeof entry.name, name);
  entry.time_stamp = search.time;
  entry.size = search.size;
  entry.format = scan.format;
  Set_Short_Field(entry.format_parameter, sizeof entry.format_parameter, scan.parameter);
  entry.flags = static_cast<std::int16_t>(scan.flags);
  std::int32_t document = 0, field = 0;
  store.trees.Tree_Find(store.names, name, document, field);
  // Asked last, just before the entry is written, so that the host is given the final format. A 0
  // from the host refuses the document.
  auto list_hook_refuses = [&]() {
    if (scan.list_hook == nullptr) return false;
    std::uint8_t buffer[256];
    Set_Short_Field(buffer, sizeof buffer, name);
    return scan.list_hook(1, entry.format, buffer) == 0;
  };
  // Only kAuto is replaced here; a format given by a rule stands. A file no detector knows becomes
  // format 1, and one detected as kBypass is not listed at all.
  auto detect = [&]() -> bool {
    if (entry.format == format::kAuto && !Is_Dms_Name(name)) {
      std::uint8_t detected = Detect_File_Format(path, "");
      if (detected == 0) detected = 1;
      if (detected == format::kBypass) return false;
      entry.format = detected;
    }
    return true;
  };
  // An annotation file that the scan listed already (beside its document) is listed once.
  auto already_listed = [&]() { return entry.format == format::kAnnotation && Annotation_Already_Listed(name); };
  if (!store.trees.tree_found) {
    // A new file that is still too young is left out without a message; a later scan finds it
    // again as new.
    if (!Latency_Passed(entry.time_stamp)) return false;
    if (entry.format == format::kAuto && !Is_Dms_Name(name)) {
      if (!detect()) return false;
    } else if ((scan.flags & rule_flag::kWysiwyg) != 0 && !Is_Dms_Name(name) && !scan.automatic_archive_pass) {
      if (Detect_File_Format(path, "") != entry.format)
        entry.flags = static_cast<std::int16_t>(entry.flags & ~rule_flag::kWysiwyg);
    }
    if (entry.format == format::kWordPro) entry.flags = static_cast<std::int16_t>(entry.flags | rule_flag::kWysiwyg);
    if ((entry.flags & rule_flag::kWysiwyg) != 0 && Is_Viewer_Format(entry.format)) entry.format = format::kWysiwyg;
    if (already_listed() || list_hook_refuses()) return false;
    if (!WriteScanEntry(entry)) return false;
    // Counter 3 goes up for new and known documents alike, 4 for new ones only, 5 for those found
    // unchanged and 6 for those listed again.
    Bump_Scan_Counter(3, 1);
    Bump_Scan_Counter(4, 1);
    return true;
  }
  TDocumentRecord record{};
  if (!store.catalogue.Read(document, record)) {
    Raise_Error(2017, name);
    return false;
  }
  if (entry.format == format::kAuto) {
    // When the configuration is newer than the index, formats are detected afresh even for files
    // whose time has not changed. Otherwise an unchanged file keeps its stored format and need not
    // be opened.
    const bool cfg_newer = Database().cfg_time_stamp > Database().ixc_time_stamp;
    if (cfg_newer || Time_Stamp_Changed(name, record.file_time, entry.time_stamp, format::kAuto)) {
      if (Is_Zip_Member_Name(name) || Is_Dms_Name(name)) {
        entry.format = record.format;
      } else if (!detect()) {
        return false;
      }
    } else {
      entry.format = record.format;
    }
  } else if ((entry.flags & rule_flag::kWysiwyg) != 0 && !scan.automatic_archive_pass &&
             Detect_File_Format(path, "") != entry.format) {
    scan.flags = static_cast<std::uint16_t>(scan.flags & ~rule_flag::kWysiwyg);
  }
  if (entry.format == format::kWordPro) entry.flags = static_cast<std::int16_t>(entry.flags | rule_flag::kWysiwyg);
  if ((scan.flags & rule_flag::kWysiwyg) != 0 && Is_Viewer_Format(entry.format)) entry.format = format::kWysiwyg;
  Bump_Scan_Counter(3, 1);
  const std::uint8_t stored = record.format;
  // Some stored formats are closer forms of the one a rule names, such as a stored kWinWord6 under
  // a rule for kWinWord. These pairs are no change; without them such documents would be listed
  // again at every scan.
  bool format_change = stored != entry.format &&
                       !(stored == format::kWordPerfect && entry.format == format::kWordPerfect42) &&
                       !(stored == format::kWinWord6 && entry.format == format::kWinWord) &&
                       !(stored == format::kMsWorks3 && entry.format == format::kMsWorks) &&
                       !(stored == format::kWysiwyg && (scan.flags & rule_flag::kWysiwyg) != 0) &&
                       !(stored == format::kHtmlRaw && (scan.flags & rule_flag::kHtml) != 0);
  // Takes over the stored flags, so that the flag test below finds nothing new for this format.
  if (entry.format == format::kHtmlRaw) scan.flags = static_cast<std::uint16_t>(record.format_code);
  const bool latency = Latency_Passed(entry.time_stamp);
  if (!latency) format_change = false;
  const std::string stored_parameter = Short_Field(record.format_option, sizeof record.format_option);
  const auto stored_flags = static_cast<std::uint16_t>(record.format_code);
  const std::int32_t current = Attachment_Time_Stamp(full_name, entry.time_stamp, record.file_time);
  // Any one of these lists the document again: a new time, another format, another parameter, a
  // flag the stored record lacks, or a record not complete. Flags 5 against stored 1 leave 4 and
  // count as a change; flags 1 against stored 5 leave 0 and do not.
  bool changed = Time_Stamp_Changed(name, record.file_time, current, entry.format) || format_change ||
                 stored_parameter != scan.parameter || (scan.flags & ~stored_flags) != 0 || record.complete == 0;
  // A changed file that is still too young passes for unchanged, so the index keeps its present
  // contents until a later scan.
  if (changed && !latency) changed = false;
  if (!changed) {
    // The bit is tested before it is cleared, so a document met twice in one scan is counted once.
    if (scan.bits.Test_Document_Bit(document)) Bump_Scan_Counter(5, 1);
    scan.bits.Clear_Document_Bit(document);
    return true;
  }
  // A run that only adds leaves a changed document off the list, but its notes file is still
  // looked at, as the result is true.
  if (scan.add_run) return true;
  if (already_listed() || list_hook_refuses()) return false;
  if (!WriteScanEntry(entry)) return false;
  Bump_Scan_Counter(6, 1);
  return true;
}

}  // namespace

void Scan_File(const std::string& path, DosSearchRecord& entry, int& count, const std::string& name) {
  ScanState& scan = Scan();
  IndexConfig& config = Config();
  Scan_Members& members = Scanner_Members();
  Bump_Scan_Counter(2, 1);
  // Path and name are equal for a file met by the folder walk, and the rules then give its format.
  // They differ for a member that was extracted to a work file: its format is found automatically,
  // while flags and parameter stay as they stand.
  if (path == name) {
    scan.format = Format_From_Rules(config, path);
    scan.flags = scan.format == format::kBypass ? 0 : config.rule_flags;
    scan.parameter = scan.format == format::kBypass ? std::string() : config.rule_ident;
  } else {
    scan.format = format::kAuto;
    const std::optional<Attachment_Name_Parts> attachment = Attachment_Name_Parts_Of(name);
    // Only the attachment itself is noted, not a member of an archive attached. Members are listed
    // later against this same note, through Attachment_Time_Stamp.
    if (attachment && attachment->member.empty() && Is_Mail_Attachment_Name(name)) {
      scan.attachment = *attachment;
      scan.attachment_date = entry.time;  // the mail reader's: the message's date
    }
  }
  Log_Scan_Line("    " + Format_Short_Name(scan.format) + " " + name);
  Send_Busy_Beat();
  const std::string ext = ExtensionOf(path);
  const auto& formats = config.formats_set;
  const bool automatic = scan.format == format::kAuto;
  if (scan.format == format::kDbase || (automatic && ext == "DBF" && formats.test(format::kDbase))) {
    if (automatic) {
      scan.flags = rule_flag::kFullRec;
      scan.format = format::kDbase;
    }
    const ReaderFormat* dbase = Find_Reader_Format(format::kDbase);
    if (dbase && dbase->list_members) dbase->list_members(path, entry, count, name, members);
    // A dBase file ends here even when no reader lists its members; it is not listed as a plain
    // file instead.
    return;
  }
  if (scan.format == format::kBypass) return;
  // The container tests run from here to the end, and a function that returns false has found no
  // container of its kind, so the file goes on to the next test. Members come back through
  // Scan_File, so an archive within an archive is walked too.
  if (automatic && Scan_OLE_Binder(path, entry, count, name)) return;
  if (Is_Archive_File(path)) {
    Scan_Archive_Members(path, entry, count, name, members);
    return;
  }
  if (Is_Chm_File(path) && (formats.test(format::kHtml) || formats.test(format::kHtmlRaw))) {
    Scan_CHM_Pages(path, entry, count, name, members);
    return;
  }
  if ((automatic && formats.test(format::kMessage) && ext == "MSG") || scan.format == format::kMessage) {
    if (Scan_MSG_Attachments(path, entry, count, name)) return;
  }
  if ((automatic && ((formats.test(format::kEml) && ext == "EML") || (formats.test(format::kMht) && ext == "MHT"))) || scan.format == format::kEml ||
      scan.format == format::kMht) {
    if (Scan_Mail_File_Attachments(path, entry, count, name, members)) return;
  }
  if (((formats.test(format::kXml) && automatic) || scan.format == format::kXml) && ext == "XML") {
    const ReaderFormat* xml = Find_Reader_Format(format::kXml);
    if (xml && xml->list_members) {
      xml->list_members(path, entry, count, name, members);
      return;
    }
  }
  // No container took the file, so it is one document itself. The containers do their own counting
  // through the same count.
  ++count;
  Add_File_To_Scan_List(path, entry, name);
}

// The folder must end with a backslash, since file names are put directly behind it.
void Scan_Folder_Files(const std::string& folder) {
  ScanState& scan = Scan();
  Log_Scan_Line("SCANNING FILES WITHIN " + folder);
  Bump_Scan_Counter(1, 1);
  DosSearchRecord search;
  Dos_Find_First(folder + "*.*", kAttrReadOnly, search);
  const std::unordered_set<std::string> alike = Names_Alike_But_For_Case(search.entries);
  Log_Scan_Line("DOS RC=" + std::to_string(State().dos_error) + " ER=" + std::to_string(Aborted() ? 1 : 0));
  if (scan.preview) Poll_Timer();
  int count = 0;
  while (State().dos_error == 0 && !Aborted()) {
    Log_Scan_Line("  Found " + search.name + " ATTR=" + Hex_Word(search.attributes) + " SIZE=" +
                  std::to_string(search.size));
    // Empty files are not listed. With a minimum time set, a file must be newer than it; one with
    // exactly that time is left out.
    const bool wanted = (search.attributes & kAttrDirectory) == 0 && search.size > 0 &&
                        (scan.minimum_file_time == 0 || scan.minimum_file_time < search.time);
    if (wanted && !Fits_Document_Name(folder, search.name)) {
      // A file the rules leave out would not have been indexed anyway, so its long name is not
      // reported.
      if (Format_From_Rules(Config(), folder + search.name) != format::kBypass)
        Tell_Name_Too_Long(folder + search.name);
    } else if (wanted && Reached_By_Its_Name(search, folder + search.name, alike)) {
      // What the walk knows of the file is kept for the calls below: List_Document, the host's
      // filter and the time stamps of attachments all compare with it.
      scan.walk_path = folder + search.name;
      scan.walk_posix = search.folder + "/" + search.host_name;
      scan.walk_mode = search.mode;
      scan.walk_owner = search.owner;
      scan.walk_group = search.group;
      scan.walk_time = search.time;
      Scan_File(scan.walk_path, search, count, scan.walk_path);
      // Cleared once the file is done, so that documents listed later from other sources are not
      // taken for parts of it.
      scan.walk_path.clear();
      scan.attachment = {};
    }
    Poll_Timer();
    // Sets dos_error, which ends the loop after the last entry.
    Dos_Find_Next(search);
  }
  Dos_Find_Close(search);
  if (Aborted()) Log_Scan_Line("ECB: " + Message_Area_Text().substr(0, 240));
  Log_Scan_Line("  Finished Dir " + folder + " RC=" + std::to_string(State().dos_error));
  Send_Files_Count_Line((folder.rfind('.', 0) == 0 ? " " : "") + folder, count);
}

void Send_Files_Count_Line(const std::string& place, std::int32_t count) {
  Send_Message_Line(place + "\t " + (count == 0 ? std::string("No") : std::to_string(count)) + " files.");
}

void Scan_Directory_Tree(std::string folder) {
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  IndexConfig& config = Config();
  Log_Scan_Line("SCANNING " + folder);
  // The folder's own files are finished before its subfolders are looked for, so the entries of
  // one folder stand together in the list; Annotation_Already_Listed relies on that.
  Scan_Folder_Files(folder);
  // Only the trace names the files met here: without it, the folders alone.
  DosSearchRecord search;
  Dos_Find_First(folder + "*.*", 0x17, search, Scan().trace ? Dos_Find_Entries::kAll : Dos_Find_Entries::kFoldersOnly);
  const std::unordered_set<std::string> alike = Names_Alike_But_For_Case(search.entries);
  while (State().dos_error == 0 && !Aborted()) {
    Log_Scan_Line("FOUND SUBDIR " + folder + " " + search.name + " ATTRS=" + Hex_Word(search.attributes));
    // "." and ".." are this folder and its parent; any other name that begins
    // with a dot is a hidden folder (such as a user's ~/.local), walked below
    // only inside a rule area.
    if (search.name != "." && search.name != ".." && (search.attributes & kAttrDirectory) != 0) {
      const std::string sub = folder + search.name + "\\";
      if (Directory_Is_Indexable(config, sub, State().engine_folder) && !Is_Static_Path(config, sub)) {
        // Hidden and system folders are entered only where a rule names their area; the others are
        // walked as they come.
        if ((search.attributes & (kAttrHidden | kAttrSystem)) == 0 || Path_In_Rule_Area(config, sub)) {
          if (!Fits_Document_Name(folder, search.name)) {
            Tell_Name_Too_Long(sub);
          } else if (Reached_By_Its_Name(search, folder + search.name, alike)) {
            DosSearchRecord saved = search;
            Scan_Directory_Tree(sub);
            search = std::move(saved);
          }
        }
      }
    }
    Send_Busy_Beat();
    // The walk of a subfolder leaves its own result in the shared dos_error. This call sets it for
    // the present folder before the loop tests it again.
    Dos_Find_Next(search);
  }
  Dos_Find_Close(search);
  Log_Scan_Line("SCAN of " + folder + " ended RC=" + std::to_string(State().dos_error));
}

// Lists each section of a binder as a document of its own. False means the file is no binder and
// Scan_File should go on with it.
bool Scan_OLE_Binder(const std::string& path, DosSearchRecord& entry, int& count, const std::string& name) {
  if (ExtensionOf(path) != "OBD" || Is_Storage_File(path) != kStorageYes) return false;
  StorageRef root;
  Open_Storage_File(path, root);
  const std::vector<StorageElement> elements = Storage_Elements(root);
  const bool binder = std::any_of(elements.begin(), elements.end(),
                                  [](const StorageElement& e) { return Upper(e.name) == "BINDER"; });
  if (!binder) return false;
  Log_Scan_Line("    Binder " + path);
  ScanState& scan = Scan();
  for (const StorageElement& element : elements) {
    if (Aborted()) break;
    // Sections are the storages named by digits alone; the binder's other elements are passed
    // over.
    if (!element.is_storage || element.name.empty() || !Is_All_Digits(element.name)) continue;
    StorageRef section;
    Open_Sub_Storage(element.name, root, section);
    const std::uint8_t format = Detect_OLE_Document_Format(section);
    // A section of unknown format, or of one that is not allowed, is neither counted nor listed.
    if (format <= 1 || !Config().formats_set.test(format)) continue;
    scan.format = format;
    ++count;
    Add_File_To_Scan_List(path + " (" + element.name + ")", entry, Make_Container_Member_Name(name, element.name));
  }
  // True even when no section was listed, so the binder does not end up in the list as a plain
  // file.
  return true;
}

bool Scan_MSG_Attachments(const std::string& path, DosSearchRecord& entry, int& count, const std::string& name) {
  if (Is_Storage_File(path) != kStorageYes) return false;
  StorageRef root;
  Open_Storage_File(path, root);
  if (Detect_OLE_Document_Format(root) != 54) return false;
  ScanState& scan = Scan();
  scan.format = format::kMessage;
  // The message is listed before its attachments. Once that is done every way out returns true, as
  // a false would make Scan_File list it a second time.
  ++count;
  Add_File_To_Scan_List(path, entry, name);
  // For a message inside a mail store only the message is listed here; its attachments are not
  // walked.
  if (Is_Mail_Store_Name(name)) return true;
  Log_Scan_Line("    Attach " + path);
  std::vector<StorageElement> elements = Storage_Elements(root);
  // Bounds the work for a file with a huge number of elements; those after the first thousand are
  // not looked at.
  if (elements.size() > 1000) elements.resize(1000);
  for (const StorageElement& element : elements) {
    if (Aborted()) break;
    if (!element.is_storage || Upper(element.name).rfind("__ATTACH_VERSION", 0) != 0 || element.name.size() < 19)
      continue;
    StorageRef attachment;
    Open_Sub_Storage(element.name, root, attachment);
    // The prefix tested above is 16 characters long, and the three after it are the version used
    // in the stream names: "__attach_version1.0_#00000000" gives "1.0" and so
    // "__substg1.0_3704001E". The length test of 19 makes sure they are there.
    const std::string v = element.name.substr(16, 3);
    std::string file_name = "Attachment";
    // The first of the two streams that opens gives the name; with neither, the attachment is
    // shown as "Attachment".
    for (const char* suffix : {"_3704001E", "_3707001E"}) {
      StreamRef stream;
      Open_Storage_Stream(attachment, stream, "__substg" + v + suffix);
      if (!stream) continue;
      char text[255] = {};
      std::uint32_t got = 0;
      Stream_Read(stream, text, sizeof text, got);
      // The last character read is dropped as the text's closing zero; an empty stream gives an
      // empty name.
      file_name = Upper(std::string(text, got > 0 ? got - 1 : 0));
      break;
    }
    Log_Scan_Line("       Attachment " + element.name);
    StreamRef data;
    Open_Storage_Stream(attachment, data, "__substg" + v + "_37010102");
    if (!data) continue;
    std::string shown = file_name;
    // The name is put in parentheses below, so its own are made blanks and cannot be taken for the
    // end of it.
    std::replace(shown.begin(), shown.end(), '(', ' ');
    std::replace(shown.begin(), shown.end(), ')', ' ');
    // The work file keeps the attachment's extension, because Scan_File tells several formats by
    // it.
    const std::string temp = Temp_File_Name_With_Ext(Work_File_Extension(file_name));
    Save_Stream_To_File(data, temp, entry.time);
    // The time stays that of the message, and only the size is taken from the extracted file.
    DosSearchRecord search = entry;
    struct stat info {};
    if (::stat(Host_Path(temp).c_str(), &info) == 0) search.size = static_cast<std::int32_t>(info.st_size);
    // The work file is the path and the made-up name the document's name. As the two differ,
    // Scan_File detects the format and does not apply the rules to the work file.
    Scan_File(temp, search, count, path + " (" + shown + ")   [" + element.name + "]");
    // Removed only after Scan_File returns, as the format detection and any container walk read
    // from it.
    Remove_Own_File(Host_Path(temp));
  }
  return true;
}

void Scan_UNC_Shares() {
  IndexConfig& config = Config();
  Log_Scan_Line("UNC SCAN");
  std::vector<std::string> keys;
  const Rule_Area& area = config.areas[kAreaNetwork];
  // Rules are numbered from 1 in an area, hence the n - 1 for the vector. The last test keeps an
  // area that reaches past the rules from reading beyond them.
  for (int n = area.first; area.in_use && n <= area.last && n <= static_cast<int>(config.rules.size()); ++n) {
    const Config_Rule& rule = config.rules[static_cast<std::size_t>(n - 1)];
    if (rule.format == format::kBypass) continue;
    std::vector<std::string> parts;
    // The rule's folders begin with the server and the share (after the
    // reader's leading ".").
    for (const std::string& folder : rule.folders)
      if (!folder.empty() && folder != ".") parts.push_back(folder);
    // Without both a server and a share there is no folder to start from.
    if (parts.size() < 2) continue;
    std::string key = parts[0].substr(0, 40) + "\\";
    key = (key + parts[1]).substr(0, 81) + "\\";
    key = key.substr(0, 50);
    // Rules for folders on the same share give the same key, so each share is walked once.
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  for (const std::string& key : keys) {
    if (Aborted()) break;
    config.current_area = kAreaNetwork;
    Log_Scan_Line("  UNC " + key);
    Scan_Directory_Tree("\\\\" + key);
  }
}

// The drive-letter form of a folder of this machine on one of the drives.
std::string Drive_Path_Of(const std::string& folder, std::uint32_t drives) {
  // Bit 0 of drives stands for A. The first drive whose root holds the folder gives the result:
  // with D: at /srv/d, the folder /srv/d/docs becomes "D:\DOCS". With no such drive the result is
  // empty, and no line is written for the share.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if ((drives & (1u << (letter - 'A'))) == 0) continue;
    const std::string root = paths::ToPosix(std::string(1, letter) + ":\\");
    if (root.empty() || !paths::IsInside(folder, root)) continue;
    // The folder may be one character shorter than a root that ends in a slash; the smaller length
    // keeps substr within the text.
    std::string rest = folder.substr(std::min(folder.size(), root.size()));
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return Upper(std::string(1, letter) + ":\\" + rest);
  }
  return {};
}

void Generate_Net_File() {
  ScanState& scan = Scan();
  // The shares of this computer come with their local paths, as on NT.
  Log_Scan_Line("   Platform is NT");
  std::string text;
  // Write_Net_Line: only for a local path on a drive found indexable.
  const auto line = [&](const std::string& remote, const std::string& local) {
    if (remote.empty() || local.empty()) return;
    const char letter = static_cast<char>(Upper_Case_Char(static_cast<std::uint8_t>(local[0])));
    // The drives were marked during the scan, so a path on a drive that was not indexable gets no
    // line.
    if (letter < 'A' || letter > 'Z' || (scan.drives & (1u << (letter - 'A'))) == 0) return;
    text += local + "\t" + remote + "\r\n";
  };
  // Shares of this computer: the map's shares whose server is its name.
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  const std::string computer = Upper(host);
  for (const auto& [share, folder] : paths::MappedShares()) {
    const std::string upper = Upper(share);
    // The search starts behind the two leading backslashes and so finds the end of the server: in
    // "\\PC1\DATA" it gives 5, and the three characters from 2 on are "PC1".
    const std::size_t slash = upper.find('\\', 2);
    if (slash == std::string::npos || upper.substr(2, slash - 2) != computer) continue;
    line(share, Drive_Path_Of(folder, scan.drives));
  }
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if ((scan.drives & (1u << (letter - 'A'))) == 0) continue;
    const std::optional<std::string> remote = paths::NetworkNameOfDrive(letter);
    if (remote) line(*remote, std::string(1, letter) + ":\\");
  }
  // Written in binary so that the line ends stay as they were put together, and emptied first so
  // that no line of an earlier scan remains, even when there is nothing to write.
  Output_File file = Open_Output_File(Index_File_Path("TARQ.NET"), std::ios::binary | std::ios::trunc);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::int64_t Scan_List_Count() {
  ScanState& scan = Scan();
  return scan.list ? Record_File_Size(*scan.list) : 0;
}

bool Read_Scan_Entry(std::int64_t n, Scan_List_Entry& entry) {
  ScanState& scan = Scan();
  if (!scan.list) return false;
  Record_File_Seek(*scan.list, n);
  std::int16_t got = 0;
  // Cleared first, so that an error left by an earlier call is not taken for one of this read.
  scan.list->io_result = 0;
  Block_Read(*scan.list, &entry, 1, got);
  if (got != 1 || scan.list->io_result != 0) {
    Raise_Error(2026, "TARQ.$$$");
    return false;
  }
  // Records are read bounds-checked: a bad ordinal is damage, not a reader.
  if (entry.format >= kFormatCount) {
    Raise_Error(2029, "TARQ.$$$ entry " + std::to_string(n + 1));
    return false;
  }
  return true;
}

void Presort_Scan_List() {
  ScanState& scan = Scan();
  Log_Scan_Line("PERFORMING SORT");
  // Any other key sorts by time stamp.
  const bool by_name = scan.presort_key == "NAME", by_path = scan.presort_key == "PATH";
  const bool reverse = scan.presort_order == "REVERSE";
  Send_Message_Line("");
  Send_Message_Line("Sorting...");
  Send_Message_Line("");
  const std::int64_t count = Scan_List_Count();
  if (count > 65535) {
    Raise_Error(kErrorDetailOnly, "Cannot sort more than 65,536 files per run");
    return;
  }
  // All entries are read before any is written, because the sorted list is written over the same
  // file.
  std::vector<Scan_List_Entry> entries(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i)
    if (!Read_Scan_Entry(i, entries[static_cast<std::size_t>(i)])) return;
  const bool text = by_name || by_path;
  // A sort record is the entry's two-byte number followed by its key: a short string of 256 bytes
  // or a time stamp of four. Only these are sorted, and the entries are then fetched by number.
  const std::uint16_t size = text ? 258 : 6;
  std::vector<std::uint16_t> order;
  const int status = Sort_Records(
      65534, size,
      [&] {
        for (std::size_t i = 0; i < entries.size(); ++i) {
          std::uint8_t record[258] = {};
          const auto number = static_cast<std::uint16_t>(i);
          std::memcpy(record, &number, 2);
          if (text) {
            const std::string name = Short_Field(entries[i].name, sizeof entries[i].name);
            Set_Short_Field(record + 2, 256, by_name ? File_Name_Part(name) : name);
          } else {
            std::memcpy(record + 2, &entries[i].time_stamp, 4);
          }
          if (!Release_Record(record)) {
            Raise_Error(kErrorDetailOnly, "Sort Error");
            return;
          }
        }
      },
      [&] {
        std::uint8_t record[258];
        while (Return_Record(record)) {
          std::uint16_t number = 0;
          std::memcpy(&number, record, 2);
          order.push_back(number);
        }
      },
      [&](const std::uint8_t* a, const std::uint8_t* b) {
        // DOS stamps hold the year in their highest bits, so comparing them as unsigned numbers
        // puts the oldest first.
        if (!text) {
          std::uint32_t ta = 0, tb = 0;
          std::memcpy(&ta, a + 2, 4);
          std::memcpy(&tb, b + 2, 4);
          return ta < tb;
        }
        const std::string ka = Short_Field(a + 2, 256), kb = Short_Field(b + 2, 256);
        return reverse ? Compare_Keys(ka, kb) < 0 : Compare_Keys(ka, kb) > 0;
      });
  // Fewer numbers than entries would leave old entries at the end of the file when the list is
  // written back, so the counts must agree. An error already raised is not covered by a second
  // one.
  if (status != sort_status::kOk || order.size() != entries.size()) {
    if (!Aborted()) Raise_Error(kErrorDetailOnly, "Sort Error");
    return;
  }
  // The number of entries is the same as before, so writing from the start replaces the whole
  // list.
  Record_File_Seek(*scan.list, 0);
  for (const std::uint16_t number : order) {
    std::int16_t written = 0;
    Block_Write(*scan.list, &entries[number], 1, written);
  }
}

namespace {

// The scan list is the run's own: a file without a name in the index folder,
// so that no one who may write there can plant a list, change its entries
// or take its place between the scan and the run that reads it. The run
// reads it through the same descriptor, from its first entry.
std::shared_ptr<RecordFile> New_Scan_List(const std::string& database_folder) {
  // With no database folder, or one that maps to nothing, the list is made in the current folder.
  const std::string folder = database_folder.empty() ? "." : Host_Path(database_folder);
  const int fd = Create_Unnamed_File(folder.empty() ? "." : folder);
  if (fd < 0) return nullptr;
  auto list = std::make_shared<RecordFile>();
  // Reading, writing and seeking all count in entries, which needs the record size to be set
  // before the list is used.
  list->record_size = sizeof(Scan_List_Entry);
  list->file.Adopt(fd, FileAccessMode::kUpdate);
  return list;
}

}  // namespace

void Scan_For_Documents() {
  ScanState& scan = Scan();
  IndexConfig& config = Config();
  DatabaseState& db = Database();
  IndexStore& store = Store();
  // Each early way out below must set this back to false and mark the scan incomplete.
  Scanning().running = true;
  scan.incomplete = false;
  Log_Scan_Line("*** COMMENCE SCAN");
  // All documents start out marked, and List_Document and Process_Statics clear the ones that stay
  // as they are. This has to be done before the first folder is walked.
  scan.bits.Create_Document_Bit_Set(255, store.catalogue.Record_Count());
  Scan_Drives(config);
  std::string folder = db.database_folder.empty() ? Index_Folder_Name() : db.database_folder;
  // Takes off the closing backslash, but leaves a folder that is nothing but a backslash.
  if (folder.size() > 1 && folder.back() == '\\') folder.pop_back();
  Reset_Config(config, folder, State().ansi_code_page);
  if (Aborted()) {
    Scanning().running = false;
    scan.incomplete = true;
    return;
  }
  // The comparison needs the configuration just read, and it comes before the list is made, so a
  // scan stopped here has listed nothing.
  if (OptionsChanged()) {
    Raise_Error(kErrorInterrupted, "Perform a REINDEX for changed database options to take effect");
    Scanning().running = false;
    scan.incomplete = true;
    return;
  }
  // Without any documents in the index there are none in static folders to keep, and
  // Process_Statics is left out below.
  scan.statics = store.blocks.Header().document_count > 0;
  std::shared_ptr<RecordFile> list = New_Scan_List(db.database_folder);
  if (!list) {
    Raise_Error(2010, "TARQ.$$$");
    Scanning().running = false;
    scan.incomplete = true;
    return;
  }
  scan.list = std::move(list);
  Reset_Scan_Counters();
  Load_Allowed_Formats();
  scan.drives = 0;

  // The area is set before each walk, so that the rule look-ups made during the walk find the one
  // they are in.
  config.current_area = kAreaHere;
  Scan_Directory_Tree(".\\");
  config.current_area = kAreaParent;
  if (config.areas[kAreaParent].in_use) Scan_Directory_Tree("..\\");
  for (char letter = 'A'; letter <= 'Z' && !Aborted(); ++letter) {
    config.current_area = Area_Of_Drive(letter);
    const std::string root = std::string(1, letter) + ":\\";
    if (!Directory_Is_Indexable(config, root, State().engine_folder)) continue;
    // Marked before the static test, so that a static drive, though not walked, still gets its
    // lines in TARQ.NET.
    scan.drives |= 1u << (letter - 'A');
    if (!Is_Static_Path(config, root)) Scan_Directory_Tree(root);
  }
  if (!Aborted() && config.areas[kAreaNetwork].in_use) Scan_UNC_Shares();
  Scan_Members& members = Scanner_Members();
  if (Aborted()) scan.incomplete = true;
  if (config.formats_set.test(format::kExternal)) Scan_External_Module(members);
  Log_Scan_Line("SCANNING SQL");
  Scan_SQL_Sources(members);
  if (!Aborted()) {
    Log_Scan_Line("SCANNING LOTUS NOTES");
    Scan_Notes_Databases(members);
    Log_Scan_Line("SCANNING DMS");
    Scan_DMS_Items(members);
    Log_Scan_Line("SCANNING MAIL");
    if (Aborted()) scan.incomplete = true;
    Scan_Mail_Stores(members);
    // Comes after the folder walks, when the documents found unchanged have already been cleared;
    // the test of the bit keeps them from being counted twice.
    if (scan.statics && config.statics_used) Process_Statics();
    Log_Scan_Line("SCANNING ACT");
    Scan_ACT_Databases(members);
    Log_Scan_Line("SCANNING FTP");
    if (Aborted()) scan.incomplete = true;
    Scan_FTP_Sources(members);
  }
  if (Aborted()) scan.incomplete = true;
  FlushCounters();
  // Sorting waits until all sources have added their entries, and is left out after an abort.
  if (!Aborted() && !scan.presort_key.empty()) Presort_Scan_List();
  // The run reads on through the same open file, so it is put back to its first entry.
  if (scan.list) Record_File_Seek(*scan.list, 0);
  Free_Config(config);
  Scanning().running = false;
  Log_Scan_Line("GENERATE TARQ.NET");
  // Needs only the drives noted in the scan state and the share map, so it can run after the
  // configuration is freed.
  Generate_Net_File();
  Log_Scan_Line("*** SCAN COMPLETE");
}

}  // namespace brev::engine
