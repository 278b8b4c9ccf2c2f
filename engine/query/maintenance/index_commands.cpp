// The index command dispatcher, the UPDATE/ADD run and PREVIEW, and the
// utility commands CREATE, LIST, FREQ, STAT, COMMON, VERSION, WAIT and SYN.
#include "engine/query/maintenance/index_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/frame/case_tables.h"
#include "engine/frame/clock.h"
#include "engine/frame/code_pages.h"
#include "engine/frame/database_open.h"
#include "engine/frame/database_state.h"
#include "engine/frame/dos_time.h"
#include "engine/frame/errors.h"
#include "engine/frame/files.h"
#include "engine/frame/held_index_folder.h"
#include "engine/frame/host_messages.h"
#include "engine/frame/host_path.h"
#include "engine/frame/index_config.h"
#include "engine/frame/input_file.h"
#include "engine/frame/names.h"
#include "engine/frame/own_files.h"
#include "engine/frame/short_strings.h"
#include "engine/frame/store_report.h"
#include "engine/query/find/ocr_dictionary.h"
#include "engine/query/find/synonyms.h"
#include "engine/query/indexing/current_index_store.h"
#include "engine/query/indexing/document_removal.h"
#include "engine/query/indexing/indexing_run.h"
#include "engine/query/indexing/scanner.h"
#include "engine/query/maintenance/index_rebuild.h"
#include "engine/query/maintenance/support_commands.h"
#include "engine/readers/frame/format_tables.h"
#include "engine/readers/frame/tokens.h"
#include "engine/readers/sources/pdf_module.h"

namespace brev::engine {

namespace {

// Turns one command line into work on the index of the current folder. The line is upper-cased and
// split, the dispatcher picks the command by its first word, and a command that needs the index
// opens the shared store, reports through message lines and closes it again. An update scans for
// documents, removes the vanished and changed ones and indexes the rest, opening the index afresh
// for each phase; the scan state and the counters carry the results from phase to phase. Loops
// over the index test the abort flag before going on.
constexpr char kNoConfig[] = "No TARQ.CFG file exists in this directory - index has not been configured";

// Parameters count from 1, the command word being number 1. A number outside the line gives an
// empty string, so a missing word simply matches no keyword.
std::string Param(const ParameterList& p, int n) {
  return n >= 1 && n <= p.count ? p.slots[static_cast<std::size_t>(n - 1)] : std::string();
}

// The backslash is added only where it is missing, so the result can be stored as the database
// folder and pass through here again unchanged.
std::string Folder() {
  std::string folder = Database().database_folder.empty() ? Index_Folder_Name() : Database().database_folder;
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}

// False means the abort flag is set, and callers then skip their work without closing. After true
// the caller has to end with Close_Database_Files.
bool OpenIndex(bool update, FileAccessMode mode) {
  Database().database_folder = Folder();
  Open_Database_Files(update, mode);
  return !Aborted();
}

std::string WithSeparators(std::int64_t value) {
  const std::string digits = std::to_string(value < 0 ? -value : value);
  std::string out = value < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three, but not before the
    // first. For 1234567 that is at i = 1 (six left) and i = 4 (three left), giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

std::string DateTimeText(std::int32_t dos) { return Dos_Time_Text(dos, "dd/mm/yyyy hh:nn:ss"); }

void Heading(const std::string& text) {
  Clear_Status_Line();
  Place_Report_Text(text, 1);
}

// Cleans the words with the character classes in Config(), so it has to run before Create_Index
// frees the configuration. Each word gives two entries, one under the word itself and one under
// the word behind \x01, both with -1 where an indexed word has its chain.
void Load_Common_Words(std::int32_t& loaded, std::int32_t& duplicates) {
  loaded = duplicates = 0;
  const std::string file = Locate_File("TARQ.CWD");
  Input_File in(Host_Path(file));
  if (!in) {
    Raise_Error(2005, "Probable Network Security Problem");
    return;
  }
  IndexStore& store = Store();
  const IndexConfig& config = Config();
  Word_Rules rules;
  std::copy(config.char_class.begin(), config.char_class.end(), rules.classes.begin());
  std::string line;
  while (std::getline(in, line) && !Aborted()) {
    if (line.size() > 255) line.resize(255);
    Stream_Tokenizer tokens(line, rules);
    std::string word;
    for (Token_Kind kind = tokens.Next(word); kind != kTokenEnd; kind = tokens.Next(word)) {
      if (kind != kTokenWord) continue;
      std::string clean;
      // Characters of class 1 are dropped: if the hyphen had that class, a token CO-OP would be
      // stored as COOP. A token made only of such characters comes out empty and is passed over.
      for (const char c : word)
        if (config.char_class[static_cast<std::uint8_t>(c)] != 1) clean.push_back(c);
      clean = Upper_Case_String(clean);
      if (clean.empty()) continue;
      // Two long words alike in their first 19 characters fall together here, and the second
      // counts as a duplicate.
      if (clean.size() > 19) clean.resize(19);
      std::string plain = clean;
      store.trees.Tree_Insert(store.vocabulary, -1, 1, plain);
      std::string marked = "\x01" + clean;
      store.trees.Tree_Insert(store.vocabulary, -1, 1, marked);
      // After an insert, tree_found tells that the key went in as new. The test follows the marked
      // insert, so the result of the plain one plays no part in the counts.
      if (store.trees.tree_found) {
        ++loaded;
      } else {
        ++duplicates;
      }
    }
  }
  // Each word counts once although it has two entries; Index_Statistics relies on this when it
  // takes off twice the number.
  store.blocks.Header().common_words = static_cast<std::int16_t>(loaded);
}

// ALPHA and REVERSE are keywords wherever they stand after the command. Any other word becomes the
// filter, cut to 20 characters, and the last one wins.
void List_Filtered_Documents(const ParameterList& p) {
  bool alpha = false, reverse = false;
  std::string filter;
  for (int i = 2; i <= p.count; ++i) {
    const std::string word = Param(p, i);
    if (word == "ALPHA") {
      alpha = true;
    } else if (word == "REVERSE") {
      reverse = true;
    } else {
      filter = word.substr(0, 20);
    }
  }
  if (alpha && reverse) {
    Raise_Error(kErrorDetailOnly, "ALPHA and REVERSE are mutually exclusive");
    return;
  }
  if (!OpenIndex(false, FileAccessMode::kRead)) return;
  IndexStore& store = Store();
  Heading("Number");
  Place_Report_Text("Format", 14);
  Place_Report_Text("Words", 24);
  Place_Report_Text("File name", 31);
  std::int32_t count = 0;
  std::int64_t words = 0;
  auto list = [&](std::int32_t n) {
    TDocumentRecord record{};
    Read_Document_Record(record, n);
    const std::string name = Record_Name(record);
    if (name.empty()) return;
    const std::string display = Display_Document_Name(Oem_Member_To_Ansi(name));
    // The filter may match anywhere in the displayed name, which is upper-cased because the
    // command line was too. Records passed over here stay out of the closing totals.
    if (!filter.empty() && Upper_Case_String(display).find(filter) == std::string::npos) return;
    // A record not marked complete shows Partial in place of its words, yet its word count still
    // enters the total.
    const std::string shown_words = record.complete != 0 ? Pad_Left(std::to_string(record.word_count), 9) : "  Partial";
    Send_Message_Line(Pad_Left(std::to_string(n), 6) + "  " + Pad_Left(Trim_Blanks(Format_Name(record.format)), 11) +
                      shown_words + "  " + display);
    ++count;
    words += record.word_count;
    Poll_Timer();
  };
  const std::int32_t last = store.catalogue.Record_Count();
  if (alpha) {
    // The names tree is walked in key order and its data_ref is the record number, so ALPHA sorts
    // by the stored name, not the displayed one.
    for (auto entry = store.trees.Tree_Find_Or_Next(store.names, ""); entry && !Aborted();
         entry = store.trees.Tree_Next(store.names))
      list(entry->data_ref);
  } else if (reverse) {
    for (std::int32_t n = 1; n <= last && !Aborted(); ++n) list(n);
  } else {
    for (std::int32_t n = last; n >= 1 && !Aborted(); --n) list(n);
  }
  Send_Message_Line("");
  Send_Message_Line("Number of documents " + Pad_Left(std::to_string(count), 8));
  Send_Message_Line("Number of words " + Pad_Left(std::to_string(words), 8));
  Close_Database_Files();
}

// A word that reads as a number sets the least count, any other word the pattern. FREQ COMP* 10
// lists the words beginning with COMP that occur at least 10 times.
void Word_Frequencies(const ParameterList& p) {
  std::string pattern = "*";
  std::int32_t minimum = 0;
  bool has_minimum = false;
  for (int i = 2; i <= p.count; ++i) {
    const std::string word = Param(p, i);
    std::int32_t value = 0;
    if (Str_To_Long(word, value)) {
      minimum = value;
      has_minimum = true;
    } else {
      pattern = word.substr(0, 20);
    }
  }
  std::string heading = "Frequency of Word";
  if (pattern != "*") heading += " '" + pattern + "'";
  if (has_minimum) heading += " Occurring at least " + std::to_string(minimum) + " times";
  Heading(("  " + heading + "  ").substr(0, 80));
  // The pattern works as a prefix with or without the star: COMP and COMP* give the same list, and
  // * alone becomes the empty prefix that every key starts with.
  if (!pattern.empty() && pattern.back() == '*') pattern.pop_back();
  if (!OpenIndex(false, FileAccessMode::kRead)) return;
  IndexStore& store = Store();
  std::int64_t total = 0;
  // The walk starts at the first key not below the prefix and may end at the first key without it,
  // because keys with the same prefix stand together.
  for (auto entry = store.trees.Tree_Find_Or_Next(store.vocabulary, pattern);
       entry && entry->key.rfind(pattern, 0) == 0 && !Aborted(); entry = store.trees.Tree_Next(store.vocabulary)) {
    // The entry's field holds the number of references less one, so 0 means one occurrence. Common
    // words, with -1 as data_ref, are passed over below.
    const std::int64_t occurrences = static_cast<std::int64_t>(entry->field) + 1;
    if (occurrences >= minimum && entry->data_ref != -1) {
      Send_Message_Line("\t" + entry->key + "\toccurs " + std::to_string(occurrences) + " times");
      total += occurrences;
    }
  }
  Send_Message_Line("");
  Send_Message_Line("\tTotal\t" + Pad_Left(std::to_string(total), 9));
  Close_Database_Files();
}

void Index_Statistics() {
  Heading("Index Statistics");
  if (!OpenIndex(false, FileAccessMode::kRead)) return;
  IndexStore& store = Store();
  const TIndexHeader& h = store.blocks.Header();
  Send_Message_Line("");
  Send_Message_Line("Documents: \t" + WithSeparators(h.document_count));
  Send_Message_Line("Total Words: \t" + WithSeparators(h.total_words));
  Send_Message_Line("Common Words: \t" + WithSeparators(h.common_words));
  Send_Message_Line("Indexed Words: \t" + WithSeparators(h.indexed_words));
  // Each common word has two vocabulary entries, so twice their number is taken off: 5000 entries
  // with 300 common words leave 4400 different words.
  Send_Message_Line("Different Words: \t" +
                    WithSeparators(static_cast<std::int64_t>(store.blocks.Tree_Entry_Count(1)) - 2LL * h.common_words));
  Send_Message_Line("");
  std::string significant = "A-Z, a-z";
  std::string insignificant;
  const int top = Is_Double_Byte_Language(h.language) ? 127 : 254;
  for (int c = 0; c <= top; ++c) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // Letters are covered by the opening "A-Z, a-z". Codes in these ranges are left out of the
    // significant list, but the insignificant list has no such exceptions.
    const bool skipped = (c >= 0x80 && c <= 0x9A) || (c >= 0xA0 && c <= 0xA5) || (c >= 0xE0 && c <= 0xED);
    if (h.char_class[c] == 2 && !letter && !skipped) significant += ", " + std::string(1, static_cast<char>(c));
    if (h.char_class[c] == 1) insignificant += static_cast<char>(c);
  }
  Send_Message_Line("Significant characters: \t" + significant);
  Send_Message_Line("Insignificant characters: \t" + insignificant);
  Send_Message_Line("Index code page\t" + std::to_string(h.code_page));
  static const char* const kLanguages[] = {"European", "European Ignore Accents", "Korean", "Chinese",
                                           "Hong Kong Chinese", "Japanese", "Arabic"};
  if (h.language != 0) {
    // The low seven bits pick the name, so 0x81 reads as European Ignore Accents. A value past the
    // table gives a line without a name instead of a read out of bounds; language 0 gives no line.
    const int l = h.language & 0x7F;
    Send_Message_Line(std::string("Index language\t") + (l <= 6 ? kLanguages[l] : ""));
  }
  Send_Message_Line("");
  std::int64_t sizes[3] = {};
  const char letters[] = {'A', 'B', 'C'};
  for (int i = 0; i < 3; ++i) {
    sizes[i] = store.blocks.Index_File_Size(letters[i]);
    Send_Message_Line(std::string("Index File ") + letters[i] + ": \t" + WithSeparators(sizes[i]));
  }
  Send_Message_Line("");
  std::int64_t slack_b = 0;
  const IndexHeaderImage& image = store.blocks.HeaderImage();
  // Entry i counts free spaces of (i + 1) * 6 bytes: ten of them at i = 4 make 10 * 30 = 300 slack
  // bytes.
  for (int i = 0; i < kSizeClasses; ++i) slack_b += static_cast<std::int64_t>(image.free_space[i].count) * (i + 1) * 6;
  // Catalogue records beyond the document count are the slack of file C: 120 records with 100
  // documents leave the length of 20 records.
  const std::int64_t slack_c =
      static_cast<std::int64_t>(store.catalogue.Record_Count() - h.document_count) * kDocumentRecordLength;
  Send_Message_Line("Slack bytes B: \t" + WithSeparators(slack_b));
  Send_Message_Line("Slack bytes C: \t" + WithSeparators(slack_c));
  // At least 1, so that the percentage can be worked out even when all sizes are zero.
  const std::int64_t all = std::max<std::int64_t>(sizes[0] + sizes[1] + sizes[2], 1);
  char percent[32];
  std::snprintf(percent, sizeof percent, "%.2f%%", static_cast<double>(slack_b + slack_c) / static_cast<double>(all) * 100);
  Send_Message_Line(std::string("Percentage Slack: \t") + percent);
  Send_Message_Line("");
  if (h.cd_optimised) Send_Message_Line("Index has been optimized for CD usage and may not be further updated.");
  if (h.date_recognition) Send_Message_Line("Index has Intelligent Date Recognition feature enabled.");
  if (h.number_recognition) Send_Message_Line("Index has Intelligent Number Recognition feature enabled.");
  Send_Message_Line("");
  Send_Message_Line("Database was created on " + DateTimeText(h.created));
  Send_Message_Line("Last Update was done on " + DateTimeText(h.last_update));
  Close_Database_Files();
}

// The entries under \x01 stand side by side in key order, so the walk ends at the first key
// without the mark. Three words make a line, and a shorter last line is sent after the loop.
void List_Common_Words() {
  Heading(" Common words ");
  if (!OpenIndex(false, FileAccessMode::kRead)) return;
  IndexStore& store = Store();
  std::string words;
  int in_line = 0;
  for (auto entry = store.trees.Tree_Find_Or_Next(store.vocabulary, std::string(1, '\x01'));
       entry && !entry->key.empty() && entry->key[0] == '\x01' && !Aborted();
       entry = store.trees.Tree_Next(store.vocabulary)) {
    if (entry->data_ref != -1) continue;
    words += "\t" + entry->key.substr(1);
    if (++in_line == 3) {
      Send_Message_Line("    " + words + "\t");
      words.clear();
      in_line = 0;
    }
  }
  if (!words.empty()) Send_Message_Line("    " + words);
  Close_Database_Files();
}

void Show_Version() {
  Heading("TARQ Version ");
  Send_Blank_Lines(4);
  Send_Message_Line("TARQ Version 6.03");
  Send_Blank_Lines(4);
  Send_Message_Line("Index format " + std::to_string(kIndexVersion));
}

// FOR takes minutes and counts them off in seconds; UNTIL takes a clock time written hhmm, so 1430
// is 14:30. If the third word is no number, neither waits. Both look at the abort flag about once
// a second.
void Wait_Command(const ParameterList& p) {
  const std::string how = Param(p, 2);
  std::int32_t value = 0;
  const bool number = Str_To_Long(Param(p, 3), value);
  if (how == "FOR") {
    Send_Message_Line("     Waiting for " + Param(p, 3) + " Minutes");
    for (std::int32_t s = 0; number && s < value * 60 && !Aborted(); ++s) {
      Delay(1000);
      Poll_Timer();
    }
  } else if (how == "UNTIL") {
    Send_Message_Line("     Waiting until " + std::to_string(value / 100) + ":" + std::to_string(value % 100));
    while (number && !Aborted()) {
      std::uint16_t h = 0, m = 0, s = 0, ms = 0;
      Get_Time(h, m, s, ms);
      // The test is for the same minute, not for a later one, so a time already past today is
      // waited for until tomorrow.
      if (h * 100 + m == value) break;
      Delay(1000);
      Poll_Timer();
    }
  } else {
    Raise_Error(600, how);
    return;
  }
  Set_Abort_Flag(1);
}

void Synonym_Command(const ParameterList& p) {
  Send_Message_Line("Synonyms of " + Param(p, 2));
  const std::string phrase = Trim_Blanks(Param(p, 2) + " " + Param(p, 3) + " " + Param(p, 4));
  for (const std::string& synonym : WordNet_Synonyms(phrase)) Send_Message_Line("  " + synonym);
}

// Called after a completed run while the index is still open. Either switch, the database's or the
// configuration's, is enough to ask for precompensation.
void AfterIndexing() {
  Erase_OCR_Dictionary();
  if (Database().fuzzy_precompensation || Config().fuzzy_precompensation) OCR_Precompensation();
}

// The list has no name (scanner.cpp): a file at TARQ.$$$ is not the run's,
// and is left as it is.
void CloseScanList() { Scan().list.reset(); }

}  // namespace

void Report_Indexes_Up_To_Date() { Send_Message_Line("Indexes are up to date"); }

// The configuration must exist and must not include other indexes. If even one of the three files
// is missing, the whole index is created anew. Create_Index gets false because the caller goes on
// with the update itself; true would start a second update inside the first.
bool Check_Index_For_Update() {
  const std::string folder = Folder();
  if (!File_Exists(folder + "TARQ.CFG")) {
    Raise_Error(kErrorDetailOnly, kNoConfig);
    return false;
  }
  if (Read_Include_Lines(folder + "TARQ.CFG")) {
    Raise_Error(kErrorInterrupted, "Cannot update a chained index, access each link individually");
    return false;
  }
  if (File_Exists(folder + "TARQ.IXA") && File_Exists(folder + "TARQ.IXB") && File_Exists(folder + "TARQ.IXC"))
    return true;
  Create_Index(false);
  Delay(1000);
  return !Aborted();
}

void Create_Index(bool update) {
  Heading("Index Creation");
  Unload_PDF_Module();
  Remove_Own_File(Index_File_Path("TARQ.ACR1"));
  Remove_Own_File(Index_File_Path("TARQ.ACR2"));
  // Looked for before the configuration is reset or an index file created, so a missing word list
  // stops the command while the old index files are still in place.
  if (Locate_File("TARQ.CWD").empty()) {
    Raise_Error(2005, "");
    return;
  }
  Send_Message_Line("");
  Send_Message_Line("Creating Index");
  std::string folder = Folder();
  folder.pop_back();
  Reset_Config(Config(), folder, State().ansi_code_page);
  if (Aborted()) {
    Free_Config(Config());
    return;
  }
  Send_Message_Line("");
  Create_Index_Files();
  if (!Aborted() && OpenIndex(true, FileAccessMode::kExclusive)) {
    std::int32_t loaded = 0, duplicates = 0;
    Load_Common_Words(loaded, duplicates);
    std::string text = std::to_string(loaded) + " common words loaded";
    if (duplicates > 0) text += "  (" + std::to_string(duplicates) + " duplicates not loaded)";
    Send_Message_Line("   " + text.substr(0, 80));
    Free_Config(Config());
    Close_Database_Files();
    Send_Message_Line("");
    Send_Message_Line("Index Initialized.");
  }
  if (update && !Aborted()) {
    // The index is closed by now, as Run_Update opens it for itself. Empty parameters make this a
    // plain UPDATE without presorting.
    Set_Abort_Flag(0);
    ParameterList none;
    Run_Update(none, false);
  }
}

// Opens the index up to three times: to scan, filling the scan list and the bit set; to remove
// documents; and to index the list. Each opening is closed before the next begins. ADD leaves out
// the removal.
void Run_Update(const ParameterList& p, bool add) {
  ScanState& scan = Scan();
  if (!Check_Index_For_Update() || Aborted()) return;
  scan.add_run = add;
  scan.presort_key.clear();
  scan.presort_order.clear();
  if (Param(p, 2) == "PRESORT") {
    // Any key but NAME and PATH, or none, means TIME. REVERSE may stand third or fourth: PRESORT
    // REVERSE sorts by TIME in reverse, and PRESORT NAME REVERSE takes its order from word 4.
    scan.presort_key = Param(p, 3) == "NAME" || Param(p, 3) == "PATH" ? Param(p, 3) : "";
    scan.presort_order = Param(p, 3) == "REVERSE" ? "REVERSE" : Param(p, 4);
    if (scan.presort_key.empty()) scan.presort_key = "TIME";
  }
  if (OpenIndex(false, FileAccessMode::kUpdate)) {
    IndexStore& store = Store();
    // A CONCURRENT index is opened for the scan even when it is marked as
    // being updated, as a search opens it. This open keeps every other
    // updater out, so the mark is one a run left part-way: the index is not
    // up to date, whatever the scan would find.
    if (store.blocks.Header().updates_incomplete) Raise_Error(err::kUpdatesIncomplete, "");
    if (!Aborted() && store.blocks.NextNewBlock() > 2) {
      store.blocks.Lock_Block(1);
      store.blocks.Unlock_Block(1);
    }
    if (!Aborted()) Scan_For_Documents();
    // Taken while the store is still open, since the comparison with the unchanged documents comes
    // after the close.
    const std::int32_t documents = store.blocks.Header().document_count;
    Close_Database_Files();
    const std::int64_t listed = Scan_List_Count();
    if (!Aborted()) {
      Send_Message_Line("");
      const std::int32_t unchanged = Counters().value[5];
      // Both conditions are needed: a deleted document shows only in the lower unchanged count, a
      // new one only in the list.
      if (documents == unchanged && listed == 0) Report_Indexes_Up_To_Date();
      // With 100 documents in the index and 90 unchanged, 10 have gone or changed. These are the
      // ones marked in scan.bits; changed ones are removed here before the list indexes them
      // again. A scan marked incomplete removes nothing.
      if (documents - unchanged > 0 && !add && !scan.incomplete && !Aborted()) {
        Start_Removal_Clock();
        if (OpenIndex(true, FileAccessMode::kUpdate)) {
          Remove_Documents(scan.bits);
          if (!Aborted() && listed > 0) Send_Blank_Lines(3);
          Close_Database_Files();
          if (listed == 0) Send_Message_Line("Deindexing complete.");
        }
      }
      scan.bits.Free_Document_Bit_Set();
    }
    if (!Aborted() && listed > 0 && OpenIndex(true, FileAccessMode::kUpdate)) {
      Begin_Concording_Run();
      IndexingRun& run = Run();
      Scan_Counters& c = Counters();
      for (std::int64_t i = 0; i < listed && !Aborted(); ++i) {
        Scan_List_Entry entry{};
        if (!Read_Scan_Entry(i, entry)) break;
        // What any document needs, and what this one needs beside it. A disk
        // that holds neither ends the run; a document that alone does not fit
        // is passed over, so that one large file stops no one's indexing.
        const std::int64_t run_needs = 4096LL * kPageStorePages + store.blocks.Buffer_Pool_Bytes() + 256000;
        // A figure of zero or less turns both space tests off.
        const std::int64_t free = c.disk_free;
        if (free > 0 && free < run_needs) {
          Raise_Error(502, "");
          break;
        }
        // If the run needs 20,000,000 bytes and this document 5,000,000, then 22,000,000 free
        // passes over the document, while smaller ones behind it are still tried.
        if (free > 0 && free < run_needs + entry.size) {
          Pass_Over_Document(entry, " NOT ENOUGH DISK SPACE (" + std::to_string((run_needs + entry.size) / 1024) +
                                        "k needed, " + std::to_string(free / 1024) + "k free)");
          // The same counting as after a document that Concord_Document did not index; the
          // continue skips the shared lines below.
          --c.value[3];
          ++c.value[6];
          Send_Document_Statistics();
          continue;
        }
        if (store.catalogue.Record_Count() >= 33554416) {
          Raise_Error(504, "");
          break;
        }
        // A result above zero means the document was indexed. Any other result is counted in
        // counter 6, and the loop goes on unless the abort flag is set.
        const std::int32_t n = Concord_Document(entry);
        --c.value[3];
        if (n > 0) {
          ++c.value[1];
        } else {
          ++c.value[6];
        }
        // words_read is put back to zero after each document; otherwise its words would be added
        // again with the next one.
        c.value[2] += run.words_read;
        run.words_read = 0;
        Send_Document_Statistics();
      }
      // An aborted run and NODB both discard the work files; otherwise the run is ended properly
      // and the OCR step follows. The index is closed either way.
      if (Aborted() || Param(p, 2) == "NODB") {
        Discard_Run_Work_Files();
      } else {
        End_Concording_Run();
        AfterIndexing();
      }
      Close_Database_Files();
    }
  }
  // Finished and aborted runs both come through here, so the next command starts without a scan
  // list, the ADD setting or a set abort flag. The early return at the top bypasses this, before
  // any scan state has been set.
  CloseScanList();
  scan.add_run = false;
  Set_Abort_Flag(0);
}

// A stamp of the index header as "yyyy/mm/dd at hh:mm:ss".
std::string Stamp_Text(std::int32_t dos) { return Dos_Time_Text(dos, "yyyy/mm/dd at hh:nn:ss"); }

void Send_Count_Line(std::int64_t count, const char* text) {
  Send_Message_Line(Long_To_Str_Width(static_cast<std::int32_t>(count), 8, false) + " " + text);
}

// Makes the scan on an index opened for reading and only reports the result. With DETAIL, or any
// word beginning so, the documents are named before the totals.
void Preview_Update(const ParameterList& p) {
  const std::string detail = Param(p, 2);
  const bool listing = !detail.empty() && detail.substr(0, 6) == "DETAIL";
  if (!detail.empty() && !listing) Raise_Error(600, detail);
  ScanState& scan = Scan();
  if (!OpenIndex(false, FileAccessMode::kRead)) return;
  scan.preview = true;
  Heading("PREVIEW of Processing to be performed in next UPDATE");
  if (Aborted()) return;
  Send_Blank_Lines(2);
  Scan_For_Documents();
  IndexStore& store = Store();
  bool up_to_date = false;
  if (!Aborted()) {
    Send_Blank_Lines(3);
    const std::int64_t listed = Scan_List_Count();
    up_to_date = store.blocks.Header().document_count == Counters().value[5] && listed == 0;
    if (up_to_date) {
      Send_Message_Line("Indexes are up to date");
    } else if (listing) {
      for (std::int64_t i = 0; i < listed && !Aborted(); ++i) {
        Scan_List_Entry entry{};
        if (!Read_Scan_Entry(i, entry)) break;
        const std::string name = Short_Field(entry.name, sizeof entry.name);
        const std::string shown = Format_Name(entry.format) + " " + Display_Document_Name(Oem_Member_To_Ansi(name));
        std::int32_t document = 0, field = 0;
        // A listed name that the names tree already holds is a changed document. Its bit is
        // cleared below so that the loop over the catalogue does not show it as Deindex as well.
        store.trees.Tree_Find(store.names, name, document, field);
        if (store.trees.tree_found) {
          Send_Message_Line("Reindex  " + shown);
          scan.bits.Clear_Document_Bit(document);
        } else {
          Send_Message_Line(" Index  " + shown);
        }
        Poll_Timer();
      }
      const std::int32_t count = store.catalogue.Record_Count();
      for (std::int32_t n = 1; n <= count && !Aborted(); ++n) {
        if (!scan.bits.Test_Document_Bit(n)) continue;
        TDocumentRecord record{};
        Read_Document_Record(record, n);
        const std::string name = Record_Name(record);
        if (!name.empty()) Send_Message_Line("Deindex  " + Display_Document_Name(Oem_Member_To_Ansi(name)));
        Poll_Timer();
      }
    }
    if (!Aborted() && !up_to_date) {
      const TIndexHeader& header = store.blocks.Header();
      const std::int64_t added = Counters().value[4], unchanged = Counters().value[5], changed = Counters().value[6];
      Send_Blank_Lines(3);
      Send_Message_Line("Database was created on " + Stamp_Text(header.created));
      Send_Message_Line("Last Update was done on " + Stamp_Text(header.last_update));
      Send_Blank_Lines(2);
      Send_Count_Line(added, "New documents to be Indexed");
      // What is neither unchanged nor changed has been deleted: 100 documents with 90 unchanged
      // and 4 changed leave 6. The floor of 0 keeps a negative difference out of the report.
      Send_Count_Line(std::max<std::int64_t>(0, header.document_count - unchanged - changed),
                      "Deleted documents to be DeIndexed");
      Send_Count_Line(changed, "Changed documents to be ReIndexed");
      Send_Blank_Lines(2);
    }
  }
  scan.bits.Free_Document_Bit_Set();
  Close_Database_Files();
  CloseScanList();
}

// Expects the words in upper case, as Run_Index_Command_Line delivers them. STAT matches by its
// first four letters, so STATISTICS works too. REBUILD and OPTIMIZE run the same operation, MEMORY
// is accepted and does nothing, and SUPPORT without a second word is refused like an unknown
// command.
void Dispatch_Index_Command(const ParameterList& p) {
  const std::string command = Param(p, 1);
  if (command.empty()) {
    Raise_Error(310, "");
  } else if (command == "CREATE" || command == "REINDEX") {
    if (!File_Exists(Folder() + "TARQ.CFG")) {
      Raise_Error(kErrorDetailOnly, kNoConfig);
      return;
    }
    Heading(("INDEX " + command).substr(0, 26));
    Create_Index(Param(p, 2) != "NOUPDATE");
  } else if (command == "UPDATE") {
    Run_Update(p, false);
  } else if (command == "ADD") {
    Run_Update(p, true);
  } else if (command == "WAIT") {
    Wait_Command(p);
  } else if (command == "REBUILD") {
    Rebuild_Index(p);
  } else if (command == "OPTIMIZE") {
    Rebuild_Index(p);
  } else if (command == "LIST") {
    List_Filtered_Documents(p);
  } else if (command == "FREQ") {
    Word_Frequencies(p);
  } else if (command == "VERSION") {
    Show_Version();
  } else if (command == "COMMON") {
    List_Common_Words();
  } else if (command == "MEMORY") {
  } else if (command == "PREVIEW") {
    Preview_Update(p);
  } else if (command == "SYN") {
    Synonym_Command(p);
  } else if (command.substr(0, 4) == "STAT") {
    Index_Statistics();
  } else if (command == "SUPPORT" && p.count >= 2) {
    Support_Command(p);
  } else {
    Raise_Error(310, "");
  }
}

// The commands open and close the index themselves, so a database that is already open is refused
// first. Upper-casing the whole line lets keywords, filters and patterns be typed in either case.
void Run_Index_Command_Line(const std::string& line) {
  if (Database().database_open) {
    Raise_Error(kErrorDetailOnly, "Database is already open - call CloseDatabase");
    return;
  }
  Clear_Status_Line();
  ParameterList p;
  Split_Parameters(Upper_Case_String(line), p);
  if (Aborted()) return;
  Dispatch_Index_Command(p);
}

}  // namespace brev::engine
