// Database open and close, chained databases, TARQ.NET, automatic index
// backups and the creation of empty index files.
#include "engine/frame/database_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <optional>
#include <sstream>

#include "engine/frame/audit.h"
#include "engine/frame/clock.h"
#include "engine/frame/code_pages.h"
#include "engine/frame/control_files.h"
#include "engine/frame/dos_time.h"
#include "engine/frame/errors.h"
#include "engine/frame/file_modes.h"
#include "engine/frame/files.h"
#include "engine/frame/held_index_folder.h"
#include "engine/frame/host_messages.h"
#include "engine/frame/host_path.h"
#include "engine/frame/index_config.h"
#include "engine/frame/index_header.h"
#include "engine/frame/index_swap.h"
#include "engine/frame/instances.h"
#include "engine/frame/names.h"
#include "engine/frame/neighbours.h"
#include "engine/frame/own_folder.h"
#include "engine/frame/settings.h"
#include "engine/frame/settings_state.h"
#include "engine/frame/short_strings.h"

namespace brev::engine {

void FrameErrorReport::Post(int code, std::string_view detail) { Post_Error(static_cast<int16_t>(code), detail); }
bool FrameErrorReport::Aborted() const { return brev::engine::Aborted(); }
// Both the flag and the message text go, so a chain link that failed leaves no trace once
// Add_Chain_Link has dropped it.
void FrameErrorReport::Clear() {
  Set_Abort_Flag(0);
  State().message_area[0] = '\0';
}

// The hooks let the block store reach the clock and the catalogue beside it. They capture this, so
// a copied or moved store would still call into the one it came from. A closed catalogue counts as
// 0 bytes.
IndexStore::IndexStore() {
  blocks.delay = [](int ms) { Delay(static_cast<std::uint16_t>(ms)); };
  blocks.flush_catalogue = [this] { catalogue.Flush(); };
  blocks.catalogue_bytes = [this] { return catalogue.IsOpen() ? catalogue.Bytes() : 0; };
}

DatabaseState& Database() { return State().Part<DatabaseState>(); }

// One table for the whole process, made at the first call, whereas Database() is looked up in the
// current State(). Hooks in it may be unset, hence Call_If_Installed at their uses.
StoreNeighbours& Store_Neighbours() {
  static StoreNeighbours neighbours;
  return neighbours;
}

namespace {

constexpr char kChainedUpdate[] = "Cannot update a chained index, access each link individually";
constexpr char kCdOptimisedUpdate[] = "Index has been CD-Optimized and cannot be updated. Recreate.";

// An empty folder becomes a lone backslash, so callers for which empty means "none given" test for
// that first.
std::string WithBackslash(std::string folder) {
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

// A control file (control_files.h) and its lines (CR LF or LF), each at most
// 255 characters.
struct ControlLines {
  Control_File file;
  std::vector<std::string> lines;
};

// Nothing is returned when the file is not found; an empty file gives a value with no lines.
// Callers rely on the difference: the open turns meta titles on when there is no TARQ.CFG.
std::optional<ControlLines> ReadLines(const std::string& engine_path) {
  ControlLines read{Control_File::Read(engine_path), {}};
  if (!read.file.Found()) return std::nullopt;
  std::istringstream in(read.file.Text());
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 255) line.resize(255);
    read.lines.push_back(line);
  }
  return read;
}

// 0 stands for a file that cannot be looked up.
std::int32_t DosStampOf(const std::string& engine_path) {
  struct stat st {};
  return Look_Up_File(engine_path, st) ? Dos_Time_Of(st.st_mtime) : 0;
}

// A line as the database open reads it: trimmed, TABs as blanks, split into
// the keyword (upper-cased) and the rest after the first blank.
struct KeywordLine {
  std::string keyword;
  std::string argument;
  bool has_blank = false;
};

// A line of "include", a TAB and "D:\Law" gives the keyword INCLUDE and the argument D:\Law with
// its case kept. Without a blank the whole line is the keyword and has_blank stays false, which
// lets callers tell a bare keyword from one with an argument.
KeywordLine SplitKeywordLine(std::string line) {
  Tabs_To_Blanks(line);
  line = Trim_Blanks(line);
  KeywordLine out;
  const std::size_t blank = line.find(' ');
  out.has_blank = blank != std::string::npos;
  out.keyword = Upper_Case_String(line.substr(0, blank));
  if (out.has_blank) out.argument = line.substr(blank + 1);
  return out;
}

void AuditDatabaseOpen(const std::string& entry) {
  if (Settings().audit.databases && !entry.empty()) Write_Audit("DBOPEN\", \"" + Audit_Field(Upper_Case_String(entry)) + "\"");
}

// INCLUDE folders are taken relative to the first database of the chain;
// from a TARQ.CFG others may write, only a folder in its own folder is
// linked.
std::optional<std::string> IncludeFolder(const std::string& argument, const Control_File& cfg) {
  std::string folder = Trim_Blanks(argument);
  // Place puts the name in the folder of this TARQ.CFG, not in the first database's folder as the
  // code below does.
  if (!cfg.Trusted()) return cfg.Place("INCLUDE", folder);
  const DatabaseState& db = Database();
  // A path with a drive or a leading double backslash stands as written. With both folders at
  // C:\LAW\, \OLD becomes C:\OLD and OLD becomes C:\LAW\OLD.
  if (!(folder.size() >= 2 && folder[1] == ':') && folder.rfind("\\\\", 0) != 0) {
    if (!folder.empty() && folder[0] == '\\') {
      if (db.database_folder.size() >= 2 && db.database_folder[1] == ':')
        folder = db.database_folder.substr(0, 2) + folder;
    } else {
      folder = db.first_database_folder + folder;
    }
  }
  return folder;
}

// Numbers run from the last link back to the first. Counts of 10, 20 and 5 give the third link 1
// to 5, the second 6 to 25 (base 5) and the first 26 to 35 (base 25). A link with no documents
// gets a last number below its first, so no document number falls in it. Appending a link moves
// the numbers of those before it.
void RenumberLinks() {
  std::vector<Chain_Link>& links = Database().links;
  std::int32_t base = 0;
  for (auto it = links.rbegin(); it != links.rend(); ++it) {
    it->base = base;
    it->first = base + 1;
    it->last = base + it->document_count;
    base += it->document_count;
  }
}

bool ProgramIsVardo() {
  char buffer[4096];
  // readlink writes no terminating zero, so the string is built from the length it returns.
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return false;
  std::string name = File_Name_Part(std::string(buffer, static_cast<std::size_t>(n)).c_str());
  const std::size_t slash = name.rfind('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  name = Upper_Case_String(name);
  return name == "VARDO" || name == "VARDO.EXE";
}

// Puts back the defaults before a TARQ.CFG is applied, so that these keywords of the database or
// link opened before do not linger. The open itself resets concurrent and fuzzy_precompensation,
// and sets meta_titles by whether a TARQ.CFG was found.
void ResetDatabaseKeywords(DatabaseState& db) {
  db.documents_folder.clear();
  db.images_with_docs = false;
  db.wide_width = 162;
  db.native_long_file_names = true;
  db.front_page.clear();
  db.external_module = "TARQEX32.DLL";
  db.foreign_file_system = false;
}

// A keyword's folder or file (control_files.h); "" when refused.
std::string Placed(const Control_File& cfg, const std::string& keyword, const std::string& value) {
  // Place would report an empty value of an untrusted file as refused; here it just means no
  // folder.
  if (value.empty()) return value;
  return cfg.Place(keyword, value).value_or(std::string());
}

// Takes one line at a time and passes over unknown keywords. Most keywords set a field of db, but
// AUTOINDEXBACKUP and FORMATS change Config(), and INCLUDE can open another database before it
// returns: Add_Chain_Link leads through Switch_Chain_Link back into Open_Database_Files.
void ApplyDatabaseKeyword(DatabaseState& db, const Control_File& cfg, const std::string& raw_line,
                          const KeywordLine& line) {
  const std::string& k = line.keyword;
  const std::string argument = Trim_Blanks(line.argument);
  if (k == "ANNOTATIONDRIVE") {
    std::string folder = Trim_Blanks(Upper_Case_String(argument));
    // The length test keeps a lone quote mark from being taken as both the opening and the closing
    // one.
    if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') folder = folder.substr(1, folder.size() - 2);
    db.annotation_folder = Placed(cfg, k, folder);
  } else if (k == "PATHTODOCS") {
    db.documents_folder = Placed(cfg, k, Trim_Blanks(Upper_Case_String(argument)));
  } else if (k == "FRONTPAGE") {
    db.front_page = Placed(cfg, k, argument);
  } else if (k == "WIDEMEANS") {
    std::int32_t value = 0;
    std::int16_t error = 0;
    Short_String_To_Long(argument, value, error);
    // A missing or unreadable number falls back to 162, the value ResetDatabaseKeywords gives.
    db.wide_width = static_cast<std::int16_t>(error == 0 && !argument.empty() ? value : 162);
  } else if (k == "LOAD") {
    db.external_module = Access_Module_File(argument);
  } else if (k == "IMAGESWITHDOCS") {
    db.images_with_docs = true;
  } else if (k == "CONCURRENT") {
    db.concurrent = true;
  } else if (k == "FUZZYPRECOMPENSATION") {
    db.fuzzy_precompensation = true;
  } else if (k == "NATIVELONGFILENAMES") {
    db.native_long_file_names = true;
  } else if (k == "FOREIGNFILESYSTEM") {
    db.foreign_file_system = true;
  } else if (k == "METATITLES") {
    db.meta_titles = true;
  } else if (k == "AUTOINDEXBACKUP") {
    std::int32_t value = 0;
    std::int16_t error = 0;
    Short_String_To_Long(argument, value, error);
    // The keyword alone, or with an unreadable number, asks for one backup.
    Config().auto_index_backups = static_cast<std::int16_t>(error == 0 && !argument.empty() ? value : 1);
  } else if (k == "INCLUDE") {
    if (const std::optional<std::string> folder = IncludeFolder(argument, cfg)) Add_Chain_Link(*folder);
  } else if (k == "FORMATS") {
    Parse_Config_Line(Config(), raw_line);
  }
}

// The listed settings return to their defaults before any file is read, so what the previous
// database or link set does not carry over. The engine folder's TARQ.SET is read first and the
// database's own after it. When PATHTODOCS was given, database_folder is already the documents'
// folder by this time.
void ResetAndReadSettings(const DatabaseState& db) {
  SettingsState& settings = Settings();
  settings.audit.on = false;
  settings.security_visibility = false;
  settings.folder_constraint.clear();
  settings.permissions.synonym_edit = true;
  settings.permissions.annotate = true;
  settings.permissions.print = true;
  const std::string engine_file = State().engine_folder + "TARQ.SET";
  if (!State().engine_folder.empty() && File_Exists(engine_file)) Read_Settings_File(engine_file);
  const std::string local = Expand_File_Name(db.database_folder + "TARQ.SET");
  if (File_Exists(local)) Read_Settings_File(local);
}

// A database argument with commas names a chain of databases, one trimmed
// entry per comma, unless the whole text is itself an existing folder.
std::vector<std::string> Database_Entries(const std::string& text) {
  // "C:\LAW, C:\TAX" gives two entries, while "A,,B" keeps an empty one in the middle. At least
  // one entry is returned, so callers may take front() unasked.
  if (text.find(',') == std::string::npos || Directory_Exists(text)) return {text};
  std::vector<std::string> entries;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    entries.push_back(Trim_Blanks(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) return entries;
    start = comma + 1;
  }
}

}  // namespace

// Links are stored with their closing backslash, so the folder passed must have one too or it will
// not match. Case is ignored.
bool Chain_Has_Folder(const std::string& folder) {
  const std::string upper = Upper_Case_String(folder);
  for (const Chain_Link& link : Database().links)
    if (Upper_Case_String(link.folder) == upper) return true;
  return false;
}

// Gives two answers: the return value says whether the file has an INCLUDE line that may be
// obeyed, and db.unchained_include whether one of those folders is still outside the chain. The
// flag is shared state and is overwritten by the next call, so it has to be read straight after. A
// refused INCLUDE counts as absent, which lets its folder be treated as a plain database.
bool Read_Include_Lines(const std::string& cfg_path) {
  DatabaseState& db = Database();
  db.unchained_include = false;
  const auto cfg = ReadLines(cfg_path);
  if (!cfg) return false;
  bool found = false;
  for (const std::string& raw : cfg->lines) {
    const std::string trimmed = Trim_Blanks(raw);
    if (!trimmed.empty() && trimmed[0] == '*') continue;
    const KeywordLine line = SplitKeywordLine(raw);
    if (!line.has_blank || line.keyword != "INCLUDE") continue;
    const std::optional<std::string> folder = IncludeFolder(line.argument, cfg->file);
    if (!folder) continue;
    found = true;
    if (!Chain_Has_Folder(WithBackslash(*folder))) db.unchained_include = true;
  }
  return found;
}

// Reads the file again and adds the folders not yet chained. Add_Chain_Link may come back here for
// an included folder that has INCLUDE lines of its own.
void Add_Included_Links(const std::string& cfg_path) {
  const auto cfg = ReadLines(cfg_path);
  if (!cfg) return;
  for (const std::string& raw : cfg->lines) {
    if (static_cast<int>(Database().links.size()) >= kMaxChainLinks) break;
    const KeywordLine line = SplitKeywordLine(raw);
    if (!line.has_blank || line.keyword != "INCLUDE") continue;
    const std::optional<std::string> included = IncludeFolder(line.argument, cfg->file);
    if (!included) continue;
    const std::string folder = WithBackslash(*included);
    // Tested before the audit line is written, so a folder already in the chain is not audited
    // again.
    if (Chain_Has_Folder(folder)) continue;
    AuditDatabaseOpen(folder);
    Add_Chain_Link(folder);
  }
}

// Adds a folder to the chain, or, if its TARQ.CFG has INCLUDE lines, the folders it includes in
// its place: such a folder does not become a link itself. A new link is opened at once, because
// its document count is needed to number the chain, and it stays the current link afterwards.
void Add_Chain_Link(std::string folder) {
  DatabaseState& db = Database();
  // Folders that include each other would call this without end, since neither becomes a link that
  // Chain_Has_Folder could find; the depth count stops them.
  if (db.include_depth > kMaxIncludeDepth) return;
  folder = WithBackslash(folder);
  if (static_cast<int>(db.links.size()) >= kMaxChainLinks || Chain_Has_Folder(folder)) return;
  ++db.include_depth;
  // Lowers the count on every way out of the function.
  struct DepthGuard {
    DatabaseState& db;
    ~DepthGuard() { --db.include_depth; }
  } guard{db};

  if (Read_Include_Lines(folder + "TARQ.CFG")) {
    if (db.unchained_include) Add_Included_Links(folder + "TARQ.CFG");
    return;
  }
  // Remembered so that an error raised before this link is not taken for the link's own and
  // cleared below.
  const bool failed_before = Aborted();
  // The entry must exist before the switch, which takes the folder from it and ignores a number
  // beyond the end of the list.
  db.links.push_back(Chain_Link{folder});
  const int n = static_cast<int>(db.links.size());
  Switch_Chain_Link(n);
  if (Aborted() && !failed_before && db.skip_failing_links) {
    // Dropping a failed link means clearing its error, closing its files and removing its entry.
    // With current_link at 0 the next switch opens its link afresh instead of taking it as already
    // open.
    db.store->report.Clear();
    if (db.current_link == n) Close_Database_Files();
    db.links.pop_back();
    db.current_link = 0;
    return;
  }
  if (n <= static_cast<int>(db.links.size())) {
    // A link whose catalogue did not open counts as 0 documents and takes up no numbers.
    db.links[static_cast<std::size_t>(n - 1)].document_count = db.store->catalogue.IsOpen() && db.current_link == n
                                                                   ? db.store->catalogue.Record_Count()
                                                                   : 0;
  }
  RenumberLinks();
}

// Makes link n, counted from 1, the open one. Nothing happens when it is current already or out of
// range. The files of the link before are closed first, since one store serves the whole chain.
void Switch_Chain_Link(int n) {
  DatabaseState& db = Database();
  if (n == db.current_link || n < 1 || n > static_cast<int>(db.links.size())) return;
  if (db.current_link != 0) Close_Database_Files();
  db.database_folder = db.links[static_cast<std::size_t>(n - 1)].folder;
  db.current_link = static_cast<std::int16_t>(n);
  // Reading the link's TARQ.CFG can add links if it has INCLUDE lines. The list is cut back to
  // this size at the end, so a switch does not lengthen the chain.
  const std::size_t saved_count = db.links.size();
  // Tells the open to keep the list of links, the current link and the first database's folder,
  // which a fresh open would reset.
  db.switching = true;
  Open_Database_Files(false, db.shared_mode);
  db.switching = false;
  const StoreNeighbours& neighbours = Store_Neighbours();
  if (db.recount_links && db.concurrent && neighbours.Find_Being_Evaluated && neighbours.Find_Being_Evaluated() &&
      db.store->catalogue.IsOpen()) {
    // In a concurrent index the number of documents may have changed since the link was counted.
    // Because numbering starts at the last link, the change moves this link's end and all of the
    // links before it, while those after it stay. With counts 10, 20 and 5, two more documents in
    // the second make it 6 to 27 and the first 28 to 37.
    Chain_Link& link = db.links[static_cast<std::size_t>(n - 1)];
    const std::int32_t d = db.store->catalogue.Record_Count() - link.document_count;
    if (d != 0) {
      link.document_count += d;
      link.last += d;
      for (int j = 0; j < n - 1; ++j) {
        db.links[static_cast<std::size_t>(j)].base += d;
        db.links[static_cast<std::size_t>(j)].first += d;
        db.links[static_cast<std::size_t>(j)].last += d;
      }
    }
  }
  if (db.links.size() > saved_count) db.links.resize(saved_count);
}

// Returns the link's position counted from 1, or 0 when the number lies in no link or there is no
// chain.
int Find_Chain_Link(std::int32_t document_number) {
  const DatabaseState& db = Database();
  if (db.links.empty()) return 0;
  for (std::size_t i = 0; i < db.links.size(); ++i) {
    const Chain_Link& link = db.links[i];
    if (document_number >= link.first && document_number <= link.last) return static_cast<int>(i + 1);
  }
  return 0;
}

void Read_Net_File() {
  DatabaseState& db = Database();
  // The table is made even if no line is accepted: Read_Document_Record asks whether it exists,
  // not whether it holds entries.
  db.net_paths.emplace();
  const auto net = ReadLines(db.database_folder + "TARQ.NET");
  if (!net) return;
  for (const std::string& raw : net->lines) {
    if (static_cast<int>(db.net_paths->size()) >= kMaxNetPaths) break;
    const std::string line = Trim_Blanks(raw);
    const std::size_t tab = line.find('\t');
    // Lines of 8 characters or fewer, and those without a TAB between prefix and replacement, are
    // passed over.
    if (line.size() <= 8 || tab == std::string::npos) continue;
    Net_Path_Entry entry;
    // Prefix and replacement are each cut to 50 characters. From a trusted file, "P:\DOCS", a TAB
    // and "D:\DOCS" gives an entry that maps the first to the second; from another file the
    // replacement must be one bare name.
    entry.prefix = line.substr(0, std::min<std::size_t>(tab, 50));
    // Documents are looked for in the replacement folder.
    const std::optional<std::string> replacement =
        net->file.Place(entry.prefix, Trim_Blanks(line.substr(tab + 1)).substr(0, 50));
    if (!replacement) continue;
    entry.replacement = *replacement;
    db.net_paths->push_back(entry);
  }
}

// Opens the database in db.database_folder, either afresh or, with db.switching set, as a link of
// the present chain. The steps are: settle an unfinished swap, check that there is an index or an
// INCLUDE, apply TARQ.CFG, choose the folder and mode, open catalogue and block files, then trees
// and settings. Failures are reported through the abort flag, so callers test Aborted()
// afterwards.
void Open_Database_Files(bool update, FileAccessMode mode) {
  DatabaseState& db = Database();
  IndexStore& store = *db.store;
  IndexConfig& config = Config();
  db.concurrent = false;
  db.fuzzy_precompensation = false;
  if (db.database_folder.empty()) db.database_folder = Index_Folder_Name();
  db.database_folder = WithBackslash(db.database_folder);
  // A reference, not a copy: when an INCLUDE below changes database_folder, this follows it.
  const std::string& folder = db.database_folder;
  // A rebuild that stopped while replacing the files; until its swap is
  // done the files may be of two indexes.
  if (!Finish_Index_Swap(folder)) {
    Raise_Error(2009, folder + kSwapRecordName);
    return;
  }

  // TARQ.IXD is not asked for; the three others must all be there.
  const bool has_index =
      File_Exists(folder + "TARQ.IXA") && File_Exists(folder + "TARQ.IXB") && File_Exists(folder + "TARQ.IXC");
  // A folder without an index is accepted only as the head of a chain, through an INCLUDE in its
  // TARQ.CFG. It has no files of its own to write, so an update is turned down.
  if (!has_index) {
    if (File_Exists(folder + "TARQ.CFG") && Read_Include_Lines(folder + "TARQ.CFG")) {
      if (update) {
        Raise_Error(kErrorDetailOnly, kChainedUpdate);
        return;
      }
    } else {
      Raise_Error(2016, folder);
      return;
    }
  }
  // Must come before the files are opened for update, so the copies show the index as it was. The
  // count is the one Config() held before this TARQ.CFG is read.
  if (update && config.auto_index_backups > 0) Auto_Index_Backup(config.auto_index_backups);

  db.access_mode = mode;
  // INCLUDE folders are resolved against this, so it must stay that of the first database while
  // links are opened.
  if (!db.switching) db.first_database_folder = folder;
  const std::string cfg_path = folder + "TARQ.CFG";
  const auto cfg = ReadLines(cfg_path);
  db.cfg_time_stamp = cfg ? DosStampOf(cfg_path) : 0;
  ResetDatabaseKeywords(db);
  // Without a TARQ.CFG meta titles are on; with one, they need the METATITLES keyword.
  db.meta_titles = !cfg;
  if (!db.switching) {
    db.links.clear();
    db.current_link = 0;
    db.security_visibility = false;
  }
  const std::size_t links_before = db.links.size();
  if (cfg) {
    for (const std::string& raw : cfg->lines) {
      // An INCLUDE line may have failed while opening its link; the rest of the file is then left
      // alone.
      if (Aborted()) break;
      const std::string trimmed = Trim_Blanks(raw);
      if (trimmed.empty() || trimmed[0] == '*') continue;
      ApplyDatabaseKeyword(db, cfg->file, trimmed, SplitKeywordLine(raw));
    }
  }
  const StoreNeighbours& neighbours = Store_Neighbours();
  // Called after the loop, because FORMATS and LOAD lines settle what these two hooks work from.
  Call_If_Installed(neighbours.Rebuild_Allowed_Formats);
  Call_If_Installed(neighbours.Bind_External_Access_Module, db.external_module);

  // The INCLUDE lines have just built a chain and left its newest link open. That one is closed
  // and the first link takes its place, so the files opened below are those of link 1.
  if (db.links.size() > links_before && !db.switching && !db.links.empty()) {
    if (db.current_link != 0) Close_Database_Files();
    db.database_folder = db.links.front().folder;
    db.current_link = 1;
  }
  // INCLUDE lines were found, but none of them led to a link and the folder has no index to open
  // instead.
  if (!has_index && db.links.empty()) {
    Raise_Error(2016, folder);
    return;
  }
  // Copied now, since database_folder may be pointed at the PATHTODOCS folder further down.
  const std::string index_folder = db.database_folder;

  // Without CONCURRENT an update takes the files exclusively, unless automatic backups are on.
  // With a backup count of 0 the mode becomes kExclusive; with 3 it stays kUpdate.
  if (!db.concurrent && mode == FileAccessMode::kUpdate && !(update && config.auto_index_backups > 0))
    mode = FileAccessMode::kExclusive;
  db.access_mode = mode;

  store.blocks.concurrent = db.concurrent;
  store.blocks.version_check_off = db.version_check_off;
  store.blocks.Prepare_Index(index_folder + "TARQ", mode);
  store.catalogue.Open(index_folder + "TARQ.IXC", mode);
  store.catalogue.SetRecordLength(kDocumentRecordLength);
  db.ixc_time_stamp = store.catalogue.TimeStamp();
  store.blocks.concurrent = db.concurrent;
  // The block files are tried only if the catalogue opened. After a failure of either, both are
  // closed, so no half-open index remains.
  if (!Aborted()) store.blocks.Open_Block_Files(index_folder + "TARQ", update, mode);
  if (Aborted()) {
    store.blocks.Close_Block_Files();
    store.catalogue.Close();
    return;
  }
  State().language = store.blocks.Header().language;
  // Known only now that the header is loaded. Such an index has document records of another
  // length, so the length set above is replaced before any record is read. It takes no updates,
  // and concurrent use is switched off in both places that hold the flag.
  if (store.blocks.Header().cd_optimised) {
    store.catalogue.SetRecordLength(kCdDocumentRecordLength);
    if (update) {
      Raise_Error(kErrorInterrupted, kCdOptimisedUpdate);
      Close_Database_Files();
      return;
    }
    db.concurrent = false;
    store.blocks.concurrent = false;
  }
  store.trees.Open_Tree(store.vocabulary, kVocabularyTree);
  store.trees.Open_Tree(store.names, kDocumentNameTree);
  if (!update) {
    // Read_Net_File looks in database_folder, which is still the index's folder here; it has to
    // run before PATHTODOCS changes that.
    if (File_Exists(index_folder + "TARQ.NET")) Read_Net_File();
    Call_If_Installed(neighbours.Open_Fuzzy_Dictionary);
  }
  if (!db.documents_folder.empty()) db.database_folder = WithBackslash(db.documents_folder);
  ResetAndReadSettings(db);
  // Settings are reset at every open, links included. The OR keeps the flag for the whole chain
  // once one database has set it, until a fresh open clears it.
  db.security_visibility = db.security_visibility || Settings().security_visibility;
}

// Closes what the open opened, and copes with an open that stopped half-way: the trees are closed
// only while the block pool exists, and before the block files they lie in. The list of links,
// current_link and database_open are left to the caller.
void Close_Database_Files() {
  DatabaseState& db = Database();
  IndexStore& store = *db.store;
  const StoreNeighbours& neighbours = Store_Neighbours();
  Call_If_Installed(Neighbours().Unload_SQL_Bridge);
  if (store.blocks.PoolExists()) {
    store.trees.Close_Tree(store.vocabulary);
    store.trees.Close_Tree(store.names);
  }
  store.blocks.Close_Block_Files();
  store.catalogue.Close();
  Call_If_Installed(neighbours.Close_Fuzzy_Dictionary);
  db.net_paths.reset();
  db.native_long_file_names = true;
  Call_If_Installed(neighbours.Free_Ftp_Sources);
}

// Closes and opens the same index again for reading, with no change to settings or chain. Does
// nothing if no block pool exists.
void Reopen_Index_Files() {
  DatabaseState& db = Database();
  IndexStore& store = *db.store;
  if (!store.blocks.PoolExists()) return;
  store.blocks.SetCurrentMode(FileAccessMode::kRead);
  store.blocks.Reopen_Block_Files();
  // Saved because a CD-optimised index uses another length, and the open that chose it is not
  // repeated here.
  const int length = store.catalogue.RecordLength();
  store.catalogue.Close();
  // The index's own folder: the database folder may name the PATHTODOCS folder now.
  store.catalogue.Open(store.blocks.Index_Base_Name() + ".IXC", FileAccessMode::kRead);
  store.catalogue.SetRecordLength(length);
  const StoreNeighbours& neighbours = Store_Neighbours();
  Call_If_Installed(neighbours.Close_Fuzzy_Dictionary);
  Call_If_Installed(neighbours.Open_Fuzzy_Dictionary);
}

// Closes any open database, opens the first entry, loads the files that go with it and then chains
// the remaining entries. Only the first entry can be opened for update; links are opened through
// Switch_Chain_Link, which passes false.
void Open_Database_Worker(const std::string& argument, bool exclusive) {
  DatabaseState& db = Database();
  if (db.database_open) Close_Database_Worker();
  const std::vector<std::string> entries = Database_Entries(Upper_Case_String(Cut_Short(argument)));
  db.database_folder = entries.front();
  AuditDatabaseOpen(entries.front());
  if (exclusive) {
    Open_Database_Files(true, FileAccessMode::kUpdate);
  } else {
    Open_Database_Files(false, db.shared_mode);
  }
  Call_If_Installed(Store_Neighbours().Clear_Synonyms_Changed);
  // database_open is still false at this point, so a failed open leaves nothing for
  // Close_Database_Worker to do.
  if (Aborted()) {
    Close_Database_Files();
    return;
  }
  const StoreNeighbours& neighbours = Store_Neighbours();
  // One synonym file name: the database folder's TARQ.SYN, else the one the
  // settings named (SYN=).
  SettingsState& settings = Settings();
  // Comes after the open, which has read the settings: a TARQ.SYN in the folder replaces the name
  // they gave.
  if (File_Exists(db.database_folder + "TARQ.SYN")) settings.synonym_file = db.database_folder + "TARQ.SYN";
  db.synonym_file = settings.synonym_file;
  db.database_open = true;
  if (!db.synonym_file.empty()) Call_If_Installed(neighbours.Load_Synonym_File, db.synonym_file);
  if (File_Exists(db.database_folder + "TARQ.FLD")) {
    db.field_file = db.database_folder + "TARQ.FLD";
    Call_If_Installed(neighbours.Load_Field_File, db.field_file);
  }
  if (db.load_sql_rules && File_Exists(db.database_folder + "TARQ.SQL"))
    Call_If_Installed(neighbours.Make_SQL_Bridge_Available);
  // Further entries join the links that INCLUDE lines of the first may have made. Add_Chain_Link
  // skips folders already in the chain, and the loop stops at kMaxChainLinks.
  if (entries.size() > 1) {
    if (db.links.empty()) {
      Close_Database_Files();
      Add_Chain_Link(db.database_folder);
    }
    for (std::size_t i = 1; i < entries.size() && static_cast<int>(db.links.size()) < kMaxChainLinks; ++i) {
      AuditDatabaseOpen(entries[i]);
      Add_Chain_Link(entries[i]);
    }
  }
}

// Does nothing when no database is open, so it may be called twice. The find hooks run while the
// index files are still open, and the links are cleared after the files of the current one are
// closed.
void Close_Database_Worker() {
  DatabaseState& db = Database();
  if (!db.database_open) return;
  const StoreNeighbours& neighbours = Store_Neighbours();
  Call_If_Installed(neighbours.Close_Find);
  Call_If_Installed(neighbours.Clear_Sub_Find);
  Close_Database_Files();
  Call_If_Installed(neighbours.Free_Database_Stores);
  Settings().saved_criteria_file.clear();
  db.links.clear();
  db.current_link = 0;
  db.database_open = false;
}

std::string Resolve_Database_Name(std::string folder) {
  folder = WithBackslash(folder);
  const auto cfg = ReadLines(folder + "TARQ.CFG");
  if (!cfg) {
    for (const char* ext : {"A", "B", "C", "D"}) {
      if (File_Exists(folder + "TARQ.IX" + ext)) return "Index " + folder;
    }
    return folder + " No TARQ Index";
  }
  int version = 0;
  std::string name;
  for (const std::string& raw : cfg->lines) {
    const std::string trimmed = Trim_Blanks(raw);
    if (trimmed.empty() || trimmed[0] == '*') continue;
    const KeywordLine line = SplitKeywordLine(raw);
    if (!line.has_blank) continue;
    if (line.keyword == "VERSION") {
      std::int32_t value = 0;
      std::int16_t error = 0;
      const std::string argument = Trim_Blanks(line.argument);
      Short_String_To_Long(argument, value, error);
      if (error == 0 && !argument.empty()) version = value;
    } else if (line.keyword == "NAME") {
      const std::string argument = Trim_Blanks(line.argument);
      // The version read so far decides: NAME after "VERSION 6" is taken as it is, while a NAME
      // that comes before the VERSION line is converted from the OEM code page.
      name = version >= 6 ? argument : Oem_To_Ansi(argument);
    }
  }
  return name.empty() ? "Index " + folder : name;
}

// Names each entry of a comma list in turn and joins them with a comma and a blank; the result is
// shortened like the argument.
std::string Get_Database_Name_Worker(const std::string& argument) {
  const std::vector<std::string> entries = Database_Entries(std::string(Cut_Short(argument)));
  std::string result;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i) result += ", ";
    result += Resolve_Database_Name(entries[i]);
  }
  return std::string(Cut_Short(result));
}

namespace {

constexpr char kBackupFolder[] = "TARQIndexBackups";
constexpr char kBackupLog[] = "TARQ Auto Backup.Log";
constexpr const char* kBackedUpFiles[] = {"TARQ.IXA", "TARQ.IXB", "TARQ.IXC", "TARQ.IXD", "TARQ.CFG", "TARQ.LOG"};

// Whether the index in the folder was left part-way through an update: its
// header's updates-incomplete byte is set. Its open is refused (2008), and
// taken as backup 1 it would push out the oldest of the good copies.
bool Index_Marked_Incomplete(const Own_Folder& index) {
  // O_NONBLOCK keeps the open from waiting if a pipe stands at the name. A file that cannot be
  // opened or read counts as unmarked, and the backup goes ahead.
  const int fd = index.Open_File("TARQ.IXB", O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  std::uint8_t mark = 0;
  const bool read = ::pread(fd, &mark, 1, offsetof(TIndexHeader, updates_incomplete)) == 1;
  ::close(fd);
  return read && mark != 0;
}

void Write_Backup_Log(const Own_Folder& backup, const std::string& text) {
  Output_File log(backup.Create_File(kBackupLog, O_WRONLY));
  log << text;
}

}  // namespace

// The backups lie in the index folder, which the group may write: every step
// is taken at the descriptors of the index folder, the backup folder and the
// numbered folder (own_folder.h), so a link or a folder another account put
// at any of their names is never written through, copied from or removed
// beyond its own name.
void Auto_Index_Backup(int count) {
  const Own_Folder index = Own_Folder::Open(Host_Path(Database().database_folder));
  // A marked index is no copy to keep: the backups stay as they are.
  if (!index.Is_Open() || Index_Marked_Incomplete(index)) return;
  const Own_Folder backups = index.Open_Or_Make_Folder(kBackupFolder);
  if (!backups.Is_Open()) return;
  // The oldest goes, each other moves one place on, and 1 is made afresh.
  if (!backups.Remove_Tree(std::to_string(count))) return;
  // Counting down keeps each target name free. With a count of 3, folder 3 has gone, 2 becomes 3
  // and then 1 becomes 2. A rename that fails is passed over, as happens while there are still
  // fewer backups than the count.
  for (int k = count - 1; k >= 1; --k) backups.Rename(std::to_string(k), std::to_string(k + 1));
  // Clears whatever is still called 1, such as a folder its rename did not move, before the new
  // one is made.
  if (!backups.Remove_Tree("1")) return;
  const Own_Folder first = backups.Make_Folder("1");
  if (!first.Is_Open()) return;
  const std::time_t now = std::time(nullptr);
  char stamp[64];
  std::strftime(stamp, sizeof stamp, "%d/%m/%Y %H:%M:%S", std::localtime(&now));
  std::string log = std::string("Automatic index backup\r\n\r\nExecuted at ") + stamp + "\r\n";
  for (const char* name : kBackedUpFiles) {
    // One file's failure does not stop the others. A file that does not exist is passed over in
    // silence, since not every index has all six; other errors go into the log.
    const std::error_code copy_error = index.Copy_Own_File(name, first, name);
    if (copy_error == std::errc::operation_not_permitted) {
      // Another account may move any file of theirs, or of a colleague's, to
      // one of these names: only what the index made is copied.
      const std::string left_out = "Backup: left out " + Database().database_folder + name +
                                   ", which is not one of the index's own files (its owner or mode)";
      log += left_out + "\r\n";
      Send_Message_Line(left_out);
    } else if (copy_error && copy_error != std::errc::no_such_file_or_directory) {
      log += "Error copying " + Database().database_folder + name + ": " + std::to_string(copy_error.value()) + " " +
             copy_error.message() + "\r\n";
    }
  }
  // Written last, so it can tell how the copies went.
  Write_Backup_Log(first, log);
}

// Makes an empty index in a fixed order: block files, trees, catalogue, then the header fields
// from the configuration. The block files are opened right after they are made because the trees
// and the header are reached through the open store. Both are closed at the end, so the caller has
// to open the database to use it.
void Create_Index_Files() {
  DatabaseState& db = Database();
  IndexStore& store = *db.store;
  IndexConfig& config = Config();
  db.access_mode = FileAccessMode::kUpdate;
  // Without concurrent use, the files are not made from within the program named VARDO.
  if (!config.concurrent && ProgramIsVardo()) {
    Raise_Error(kErrorDetailOnly,
                "Cannot execute Queries and Utilities on the same PC unless SHARE is loaded prior to entering "
                "Windows.\r\n\r\nUnload the TARQ Query program and try again.");
    return;
  }
  // Relative names: the files go into the process's current folder.
  store.blocks.ansi_code_page = State().ansi_code_page;
  store.blocks.Create_Block_Files("TARQ");
  if (Aborted()) return;
  store.blocks.Open_Block_Files("TARQ", true, FileAccessMode::kUpdate);
  if (Aborted()) return;
  store.trees.Init_Tree(store.vocabulary, 1);
  store.trees.Init_Tree(store.names, 2);
  store.catalogue.Create("TARQ.IXC");
  // A reference into the open store, so the fields must be filled in before Close_Block_Files.
  TIndexHeader& h = store.blocks.Header();
  std::memcpy(h.char_class, config.char_class.data(), 256);
  // Comes after the copy of the class table, which would otherwise overwrite it.
  if (config.dot_handling) h.char_class[static_cast<unsigned char>('.')] = 2;
  // The configuration's language, which the caller has just read: every later
  // run compares the header with it, so an index made in the instance's
  // language (European in a fresh one) would ask for a REINDEX at once.
  const std::uint8_t language = config.language;
  // For languages other than 0, 1 and 6 the configured classes of characters 129 to 254 are
  // replaced by 2; 128 and 255 keep theirs.
  if (language != 0 && language != 1 && language != 6)
    for (int c = 129; c <= 254; ++c) h.char_class[c] = 2;
  // Two settings share one number: 0x0102 gives title_contains_sum 2 from the low byte and
  // title_after 1 from the high one.
  h.title_contains_sum = static_cast<std::uint8_t>(config.title_settings & 0xFF);
  h.title_after = static_cast<std::uint8_t>(config.title_settings >> 8);
  h.date_recognition = config.date_recognition;
  h.dot_handling = config.dot_handling;
  h.file_name_indexing = config.file_name_indexing;
  h.number_recognition = config.number_recognition;
  h.summary_indexing = config.summary_indexing;
  h.language = language;
  const std::string full = Expand_File_Name("TARQ.IXC");
  // The letter itself is stored, C for C:\LAW\TARQ.IXC, or 0 if the full name has no drive.
  // Read_Document_Record passes it on when names are rewritten.
  h.creation_drive = full.size() >= 2 && full[1] == ':' ? static_cast<std::uint8_t>(full[0]) : 0;
  store.blocks.Close_Block_Files();
  store.catalogue.Close();
}

// Takes a number that counts through the whole chain and may change the open link to reach it.
// With counts 10, 20 and 5, document 8 lies in the second link, whose base is 5, and is its record
// 3. Without a chain the number is used as it is.
void Read_Document_Record(TDocumentRecord& record, std::int32_t n) {
  DatabaseState& db = Database();
  if (!db.links.empty()) {
    const int link = Find_Chain_Link(n);
    if (link == 0) {
      // The record is zeroed so that the caller does not go on with what it held before.
      std::memset(&record, 0, sizeof record);
      Raise_Internal_Error("HwDb-17/" + std::to_string(n));
      return;
    }
    Switch_Chain_Link(link);
    n -= db.links[static_cast<std::size_t>(link - 1)].base;
  }
  IndexStore& store = *db.store;
  store.catalogue.Read(n, record);
  const std::string documents_folder = db.documents_folder.empty() ? std::string() : WithBackslash(db.documents_folder);
  NameRewrite rewrite;
  // keep_drive_letters has the same effect on the rewriting as a loaded TARQ.NET, even if there is
  // none.
  rewrite.net_table_loaded = db.net_paths.has_value() || db.keep_drive_letters;
  rewrite.database_folder = db.database_folder;
  rewrite.creation_drive = static_cast<char>(store.blocks.Header().creation_drive);
  rewrite.documents_folder = documents_folder;
  // The stored name is replaced in the caller's copy only; the catalogue keeps its own. No result
  // means the name stands.
  if (const std::optional<std::string> name = Rewritten_Document_Name(Record_Name_View(record), rewrite))
    Set_Record_Name(record, *name);
}

// Unlike the read, this neither switches links nor subtracts a base: n is the record's number in
// the catalogue now open.
void Write_Document_Record(const TDocumentRecord& record, std::int32_t n) { Database().store->catalogue.Write(record, n); }

}  // namespace brev::engine
