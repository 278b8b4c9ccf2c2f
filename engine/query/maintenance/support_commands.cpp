// The SUPPORT words: the index check and the reports and dumps that read an
// index, each on the index opened around it; the corrupt flag; and the words
// that drive the engine's error paths, its output and its transaction files.
#include "engine/query/maintenance/support_commands.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <unordered_set>
#include <vector>

#include "engine/frame/database_open.h"
#include "engine/frame/database_state.h"
#include "engine/frame/dos_time.h"
#include "engine/frame/errors.h"
#include "engine/frame/file_modes.h"
#include "engine/frame/files.h"
#include "engine/frame/held_index_folder.h"
#include "engine/frame/host_messages.h"
#include "engine/frame/host_path.h"
#include "engine/frame/index_config.h"
#include "engine/frame/names.h"
#include "engine/frame/short_strings.h"
#include "engine/query/find/ocr_dictionary.h"
#include "engine/query/indexing/current_index_store.h"
#include "engine/query/indexing/scanner.h"
#include "engine/query/maintenance/index_check.h"
#include "engine/query/maintenance/index_walks.h"
#include "engine/query/maintenance/transaction_file.h"
#include "engine/readers/frame/document_names.h"
#include "engine/readers/frame/format_detection.h"
#include "engine/readers/frame/format_tables.h"

namespace brev::engine {

namespace {

constexpr int kUnknownWord = 310;

// Slot 1 holds the support word itself and its arguments start at slot 2. A slot beyond the count
// gives an empty string, so handlers can ask for optional arguments without testing the count
// first.
std::string Word(const ParameterList& p, int n) { return p.count > n ? p.slots[n] : std::string(); }

// The fallback stands in for text that Str_To_Long rejects, so a mistyped number is handled like
// the default and raises no error here.
std::int32_t Number_Word(const ParameterList& p, int n, std::int32_t otherwise) {
  std::int32_t value = 0;
  return Str_To_Long(Word(p, n), value) ? value : otherwise;
}

// Opens the index of the current folder for reading; false when it failed.
bool Open_Index() {
  Database().database_folder.clear();
  Open_Database_Files(false, Database().shared_mode);
  return !Aborted();
}

// ---- reports --------------------------------------------------------------

void Dump_Word(const ParameterList& p) {
  const std::string word = Word(p, 2);
  Place_Report_Text("Dump of Word " + word, 0);
  IndexStore& store = Store();
  std::int32_t newest = 0, field = 0;
  store.trees.Tree_Find(store.vocabulary, word, newest, field);
  if (!store.trees.tree_found) {
    Send_Message_Line("No words found");
    return;
  }
  // A reference of -1 marks a common word, which has no chain to walk; the other reports skip it
  // with their test for data_ref <= 0.
  if (newest == -1) {
    Send_Message_Line("Common");
    return;
  }
  const bool summary = Word(p, 3) == "SUMMARY";
  // The tree field stores the number of occurrences less one, so 0 means one occurrence. It is
  // widened before the addition so that the largest 32-bit value cannot overflow.
  Send_Message_Line("Word = " + word + " total occs = " + std::to_string(static_cast<std::int64_t>(field) + 1));
  Send_Message_Line("");
  int running = 0;
  bool have_previous = false;
  ChainReference previous;
  std::int32_t current_block = 0;
  // Walk_Chain calls these lambdas back as it goes. They share the locals above by reference, so
  // the running number and the previous reference carry over from one block of the chain to the
  // next.
  ChainVisitor visit;
  visit.block = [&](const ChainBlock& b) {
    if (current_block != 0) Send_Message_Line("");
    current_block = b.number;
    Send_Message_Line("Block= " + std::to_string(b.number) + "  Nybbles= " + std::to_string(b.nybbles) +
                      "  profile=" + (b.oldest ? " Short " : " Long "));
  };
  visit.reference = [&](const ChainBlock&, const ChainReference& r) {
    ++running;
    // The walk starts at the newest block, so references are expected in strictly falling order of
    // document, paragraph and word. After 7:3:15, 7:3:12 is lower and in order, while 7:4:1 or a
    // second 7:3:15 is flagged. The first reference has no predecessor and is never flagged.
    const bool lower = r.document < previous.document ||
                       (r.document == previous.document &&
                        (r.paragraph < previous.paragraph ||
                         (r.paragraph == previous.paragraph && r.word < previous.word)));
    const bool exception = have_previous && !lower;
    have_previous = true;
    previous = r;
    if (summary) return;
    Send_Message_Line(std::to_string(running) + ":  " + std::to_string(r.document) + ":" + std::to_string(r.paragraph) +
                      ":" + std::to_string(r.word) + (exception ? "         **SORT EXCEPTION**" : "") +
                      "         Start=" + std::to_string(r.start) + "   End=" + std::to_string(r.end));
  };
  visit.exhausted = [&](const ChainBlock&, int which, int) {
    // The callback's number indexes this table directly, so it must stay within 0 to 2 and the
    // order of the names must match it.
    static const char* const kWhat[] = {"ART", "PARA", "WORD"};
    Send_Message_Line(std::string("Exhausted available ") + kWhat[which] + " nybs");
  };
  Walk_Chain(Store().blocks, newest, visit);
  if (current_block != 0) Send_Message_Line("");
  Send_Message_Line("End of Dump");
}

// The block a number names, or an error naming it (0 is the directory's
// record 0 and has no bytes).
bool Block_Exists(std::int32_t n) {
  BlockManager& blocks = Store().blocks;
  // The end number is exclusive: with an end of 50, blocks 0 to 49 pass.
  if (n >= 0 && n < blocks.Block_Number_End()) return true;
  Raise_Error(kErrorDetailOnly, "Block " + std::to_string(n) + " is not in the index");
  return false;
}

// Serves both BLOCK, which shows the first bytes, and SAVEBLOCK, which writes the whole block to a
// file. The caller has opened the index. A missing or unreadable number becomes block 0, which
// passes the check and is reported with size 0.
void Show_Block(const ParameterList& p, bool save) {
  const std::int32_t n = Number_Word(p, 2, 0);
  if (!Block_Exists(n)) return;
  BlockManager& blocks = Store().blocks;
  std::vector<std::uint8_t> bytes;
  std::int32_t address = n;
  if (n > 0) {
    const BlockRef ref = blocks.Get_Block(n);
    if (ref.data == nullptr) return;
    // The bytes are copied out of the pool's block, so the code below does not depend on the
    // pointer staying valid through further calls to the block manager.
    bytes.assign(ref.data, ref.data + ref.length);
  }
  // The directory entry is read, and the address line shown, only for an index that is not CD
  // optimised.
  if (!blocks.Header().cd_optimised) {
    TBlockDirectoryEntry entry{};
    if (!blocks.Read_Block_Entry(n, entry)) return;
    address = entry.address;
  }
  Send_Message_Line("Block " + std::to_string(n));
  if (!blocks.Header().cd_optimised) Send_Message_Line("Actual RBA=" + std::to_string(address));
  Send_Message_Line("Size=" + std::to_string(bytes.size()));
  if (!save) {
    std::string data = "Data= ";
    // At most 30 bytes are shown; the dots that follow are added even when the block is shorter.
    for (std::size_t i = 0; i < bytes.size() && i < 30; ++i) data += " " + Hex_Byte(bytes[i]);
    Send_Message_Line(data + "...");
    return;
  }
  const std::string name = "TARQBLK" + std::to_string(n) + ".DMP";
  // Binary mode keeps the bytes exactly as stored, and truncation replaces a dump left from an
  // earlier run for the same block number.
  Output_File out = Open_Output_File(Host_Path(Index_Folder_Name() + name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Tested after the close, because buffered bytes may reach the disk only then; one test thus
  // covers a failed open, write or flush.
  if (!out) {
    Raise_Error(kErrorDetailOnly, "Cannot write " + name);
    return;
  }
  // Run_Support_Word closes the files again once this handler returns, so Close_Database_Files has
  // to accept a second call.
  Close_Database_Files();
  Send_Message_Line("Written to " + name);
}

void Dump_Tree_Page(const ParameterList& p) {
  const std::int32_t page = Number_Word(p, 2, 0);
  // Block 0 would pass Block_Exists, so it is refused separately. The order of the tests also
  // ensures that one error is raised: Block_Exists posts its own for other bad numbers.
  if (page == 0 || !Block_Exists(page)) {
    if (page == 0) Raise_Error(kErrorDetailOnly, "Block 0 is not a tree page");
    return;
  }
  for (const std::string& line : Store().trees.Dump_Tree_Page(page)) Send_Message_Line(line);
}

// CLOSE and CORRUPT: the header's corrupt flag, written only while TARQ.IXB
// is held exclusively.
void Set_Corrupt_Flag(bool corrupt) {
  // Works on the file directly rather than through the store, since the exclusive open must not
  // meet an index this command has opened itself. Each failure closes the file, if it was opened,
  // before raising its error.
  IndexFile file;
  if (file.Open(Host_Path(Index_Folder_Name() + "TARQ.IXB"), FileAccessMode::kExclusive) != iores::kOk) {
    Raise_Error(kErrorDetailOnly, "Database cannot be opened");
    return;
  }
  TIndexHeader header{};
  std::size_t got = 0;
  // A short read counts as a failure too; otherwise a truncated file would get a header written
  // back that was partly zeros.
  if (file.ReadAt(&header, sizeof header, 0, got) != iores::kOk || got != sizeof header) {
    file.Close();
    Raise_Error(kErrorDetailOnly, "Database cannot be read");
    return;
  }
  // CLOSE refuses when the flag is already clear and writes nothing. CORRUPT has no such test and
  // sets the flag to 1 whatever it was.
  if (!corrupt && header.updates_incomplete == 0) {
    file.Close();
    Raise_Error(kErrorDetailOnly, "Database is not currently open");
    return;
  }
  // Only this field changes; the rest of the header goes back as it was read, which is sound
  // because nobody else can write while the file is held exclusively.
  header.updates_incomplete = corrupt ? 1 : 0;
  std::size_t put = 0;
  const bool written = file.WriteAt(&header, sizeof header, 0, put) == iores::kOk && put == sizeof header;
  // Close stands first in the condition so that it runs even when the write failed; a failure of
  // either one suppresses the success message.
  if (file.Close() != iores::kOk || !written) {
    Raise_Error(kErrorDetailOnly, "Error closing file");
    return;
  }
  if (corrupt) {
    Send_Message_Line("The database corrupt flag has now been set.");
    return;
  }
  for (int i = 0; i < 4; ++i) Send_Message_Line("");
  Send_Message_Line("The database corrupt flag has now been reset.");
  Send_Message_Line("");
  Send_Message_Line("");
  Send_Message_Line("This function is intended for support purposes only.");
}

void List_Concordance_Heads() {
  For_Each_Word(Store(), [](const TreeNextResult& e) {
    // Entries with no positive reference have no chain head to list.
    if (e.data_ref <= 0) return;
    Send_Message_Line("     " + Pad_Right(e.key, 30) + " conchead=" + Long_To_Str_Width(e.data_ref, 6, true));
  });
  Send_Message_Line("");
}

void Show_Free_Space() {
  const IndexHeaderImage& image = Store().blocks.HeaderImage();
  std::int64_t total = 0;
  for (int c = 1; c <= kSizeClasses; ++c) {
    const FreeSpaceClass& cls = image.free_space[c - 1];
    // Class c holds pieces of c * 6 bytes, and its entry sits at index c - 1. Class 3 with a count
    // of 5 is shown as size 18 and 90 bytes. The cast comes first so that the product is formed in
    // 64 bits.
    const std::int64_t bytes = static_cast<std::int64_t>(c) * cls.count * 6;
    total += bytes;
    Send_Message_Line("Size " + std::to_string(c * 6) + " head=" + Hex_Long(static_cast<std::uint32_t>(cls.first)) +
                      " count=" + std::to_string(cls.count) + " bytes=" + std::to_string(bytes));
  }
  Send_Message_Line("Total bytes " + std::to_string(total));
}

void Show_Tree_Roots() {
  const TIndexHeader& h = Store().blocks.Header();
  // Trees are numbered from 1 in the report but from 0 in the header's arrays. The figure labelled
  // splits is the header's change_count.
  for (int tree = 1; tree <= 2; ++tree)
    Send_Message_Line("Vtree #" + std::to_string(tree) + " occs=" + std::to_string(h.tree_entries[tree - 1]) +
                      " root=" + std::to_string(h.tree_root[tree - 1]) +
                      " splits=" + std::to_string(h.change_count[tree - 1]));
}

void Find_Fat_Blocks() {
  Send_Message_Line("  Searching blocks...");
  For_Each_Word(Store(), [](const TreeNextResult& e) {
    if (e.data_ref <= 0) return;
    ChainVisitor visit;
    visit.block = [&](const ChainBlock& b) {
      // A block of 2166 bytes passes and one of 2167 is reported, along with the room left below
      // kMaxBlockLength. Report_Block_Shape is called for every block walked, whatever its length.
      if (b.length > 2166)
        Send_Message_Line("Block " + std::to_string(b.number) + " Word " + e.key + " is overfull, within " +
                          Count_Phrase(kMaxBlockLength - b.length, " bytes") + " of absolute maximum");
      Report_Block_Shape(e.key, b, Send_Message_Line);
    };
    Walk_Chain(Store().blocks, e.data_ref, visit);
  });
  Send_Message_Line("  End of Check.");
}

std::string Date_Time_Text(std::int32_t dos) { return Dos_Time_Text(dos, "yyyy/mm/dd hh:nn:ss"); }

void List_Documents_For_Support(bool detail) {
  BlockManager& blocks = Store().blocks;
  For_Each_Document(Store(), [&](std::int32_t d, const TDocumentRecord& record) {
    // The walk also delivers catalogue records without a name, and these are left out of the list.
    if (Record_Name(record).empty()) return;
    Send_Message_Line("Doc: " + Long_To_Str_Width(d, 6, true) + "   File: " + Record_Name(record));
    Send_Message_Line("             Title: " + Record_Title(record));
    Send_Message_Line("             Time Stamp: " + Date_Time_Text(record.file_time));
    Send_Message_Line("             First Date in Doc: " + Date_Time_Text(record.document_date));
    Send_Message_Line("             Date existance last confirmed: " + Date_Time_Text(record.kept_since));
    // The word count is printed only for a complete record. Otherwise the line says Partial and
    // nine blanks take the place of the indexed count.
    const bool complete = record.complete != 0;
    Send_Message_Line("             Lines=" + std::to_string(record.line_count) +
                      "  TagHead=" + std::to_string(record.first_checkpoint_block) +
                      (complete ? "  Words=" + std::to_string(record.word_count) : std::string("  Partial")) +
                      "   Indexed=" + (complete ? std::to_string(record.hashed_word_count) : std::string(9, ' ')));
    Send_Message_Line("             Bytes=" + std::to_string(record.length) +
                      "  Options=" + Hex_Word(static_cast<std::uint16_t>(record.format_code)));
    // Remembers the blocks visited in this document's chain, so a damaged chain that loops still
    // ends: 12, 15, 12 stops after 15. The set and the running number start afresh for each
    // document.
    std::unordered_set<std::int32_t> seen;
    int running = 0;
    for (std::int32_t b = record.first_checkpoint_block; b > 0 && seen.insert(b).second && !Aborted();) {
      const BlockRef ref = blocks.Get_Block(b);
      // A checkpoint block starts with a two-byte entry count and a four-byte number of the next
      // block, so anything under 6 bytes has no usable header and ends the chain.
      if (ref.data == nullptr || ref.length < 6) break;
      std::int16_t count = 0;
      std::int32_t next = 0;
      // The fields are copied out with memcpy because they lie at packed offsets, where a direct
      // read through a wider pointer could be misaligned.
      std::memcpy(&count, ref.data, 2);
      std::memcpy(&next, ref.data + 2, 4);
      Send_Message_Line("                TAGBLOCK = " + std::to_string(b) + " Entries=" + std::to_string(count) +
                        " NextBlk=" + std::to_string(next));
      // The stored count is limited to the 24-byte entries the block can really hold. With a count
      // of 5 and a length of 54, (54 - 6) / 24 gives 2, so two entries are read and nothing past
      // the block is touched.
      const int fits = std::min<int>(count, (ref.length - 6) / 24);
      // Without DETAIL the loop body never runs, and only the line for each block is printed.
      for (int i = 0; detail && i < fits; ++i) {
        // The offsets within an entry are fixed by the stored layout: three four-byte values, two
        // two-byte values, single bytes at 16 and 17, a two-byte page at 18 and single bytes from
        // 20. Changing one here misreads the entries after it.
        const std::uint8_t* e = ref.data + 6 + 24 * i;
        std::int32_t rba, aux, aux2;
        std::uint16_t w, p, page;
        std::memcpy(&rba, e, 4);
        std::memcpy(&aux, e + 4, 4);
        std::memcpy(&aux2, e + 8, 4);
        std::memcpy(&w, e + 12, 2);
        std::memcpy(&p, e + 14, 2);
        std::memcpy(&page, e + 18, 2);
        Send_Message_Line("           " + Pad_Left(std::to_string(++running), 4) + " Tag: " + " P=" + std::to_string(p) +
                          " W=" + std::to_string(w) + " ICH=" + std::to_string(e[17]) + " RBA=" + std::to_string(rba) +
                          " AUX=" + std::to_string(aux) + " AUX2=" + std::to_string(aux2) +
                          " NewP=" + (e[16] ? "TRUE" : "FALSE") + " Page=" + std::to_string(page) +
                          " LM=" + std::to_string(e[20]) + " VID=" + std::to_string(e[21]) +
                          " WB=" + std::to_string(e[22]));
      }
      b = next;
    }
    Send_Message_Line("");
  });
  Send_Message_Line("");
  Send_Message_Line("   End of Dump ");
}

void Show_Tag_Statistics() {
  BlockManager& blocks = Store().blocks;
  std::int64_t records = 0, with_tags = 0, entries = 0;
  For_Each_Document(Store(), [&](std::int32_t, const TDocumentRecord& record) {
    // Counted before the filter below, so the total also takes in unnamed records and those
    // without words or checkpoint blocks.
    ++records;
    if (Record_Name(record).empty() || record.word_count == 0 || record.first_checkpoint_block == 0) return;
    ++with_tags;
    std::unordered_set<std::int32_t> seen;
    for (std::int32_t b = record.first_checkpoint_block; b > 0 && seen.insert(b).second;) {
      const BlockRef ref = blocks.Get_Block(b);
      if (ref.data == nullptr || ref.length < 6) break;
      std::int16_t count = 0;
      std::memcpy(&count, ref.data, 2);
      // Adds the count as stored in the block header, without comparing it with the block's length
      // as the document list does.
      entries += count;
      // Overwrites the loop variable with the next block's number; 0 or a block already seen ends
      // the loop.
      std::memcpy(&b, ref.data + 2, 4);
    }
  });
  Send_Message_Line("");
  Send_Message_Line("   Total number of documents " + std::to_string(records));
  Send_Message_Line("   Document with tag blocks " + std::to_string(with_tags));
  Send_Message_Line("   Total Tag occurances " + std::to_string(entries));
  // Covers the entries alone, at 24 bytes each: 10 entries give 240. The 6-byte block headers are
  // not included.
  Send_Message_Line("   Bytes of Tags " + std::to_string(entries * 24));
}

void Show_Block_Statistics() {
  std::int64_t blocks = 0, bytes = 0, linked = 0;
  For_Each_Word(Store(), [&](const TreeNextResult& e) {
    if (e.data_ref <= 0) return;
    ChainVisitor visit;
    visit.block = [&](const ChainBlock& b) {
      ++blocks;
      bytes += b.length;
      // Counts the blocks that are not the oldest of their chain, so a word with a single block
      // adds nothing here.
      if (!b.oldest) ++linked;
    };
    Walk_Chain(Store().blocks, e.data_ref, visit);
  });
  const std::int64_t divisor = blocks == 0 ? 1 : blocks;  // an index without chains reports zeros
  Send_Message_Line("Conc blocks " + std::to_string(blocks));
  // Adding half the divisor rounds to the nearest whole number: 7 bytes in 2 blocks give (7 + 1) /
  // 2 = 4. The percentage below works alike, so 2 linked blocks of 3 give (200 + 1) / 3 = 67.
  Send_Message_Line("Avg bytes " + std::to_string((bytes + divisor / 2) / divisor));
  Send_Message_Line("Perc long " + std::to_string((linked * 100 + divisor / 2) / divisor));
}

// "#0", "#0.00" and whole numbers with thousands separators.
std::string Whole(double value) { return std::to_string(std::llround(value)); }
std::string Two_Places(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}
std::string Grouped(std::int64_t value) {
  const std::string digits = std::to_string(value < 0 ? -value : value);
  std::string grouped = value < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three. For 1234567 that
    // is before the second digit, with 6 left, and before the fifth, with 3 left, giving
    // 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

// Mean and population standard deviation of weighted values; zeros when
// nothing was counted.
struct Weighted_Lengths {
  // Three running sums are enough for both results, so no lengths need to be kept while the
  // vocabulary is walked.
  double weight = 0, sum = 0, squares = 0;
  void Add(double length, double w) {
    weight += w;
    sum += length * w;
    squares += length * length * w;
  }
  double Mean() const { return weight > 0 ? sum / weight : 0; }
  double Deviation() const {
    if (weight <= 0) return 0;
    // The mean of the squares less the square of the mean. Length 3 with weight 1 and length 5
    // with weight 3 give 84 / 4 - 4.5 * 4.5 = 0.75, a deviation of 0.87. Rounding can push a
    // variance of zero slightly below it, hence the test before the root.
    const double variance = squares / weight - Mean() * Mean();
    return variance > 0 ? std::sqrt(variance) : 0;
  }
};

// The size of a document's file on disk, rounded up to the next whole
// kilobyte (a further one also on exact multiples); 0 when it is not found.
std::int64_t Disk_Text_Size(const TDocumentRecord& record) {
  DosSearchRecord found;
  Dos_Find_First(Make_Document_Path(Record_Name(record), record.format), kAttrAnyFile & ~kAttrDirectory, found);
  // Taken before the search is closed, so that the result of the lookup itself is tested and not
  // whatever the close leaves in dos_error.
  const bool exists = State().dos_error == 0;
  Dos_Find_Close(found);
  // 1000 bytes count as 1024 and 2048 bytes as 3072.
  return exists ? (static_cast<std::int64_t>(found.size) / 1024 + 1) * 1024 : 0;
}

void Show_Statistics() {
  Place_Report_Text("DataBase Statistics", 0);
  Send_Message_Line("");
  Send_Message_Line("");
  IndexStore& store = Store();
  const TIndexHeader& h = store.blocks.Header();
  const double index_size = static_cast<double>(store.blocks.Index_File_Size('A') + store.blocks.Index_File_Size('B') +
                                                store.blocks.Index_File_Size('C'));
  // Counts of zero become 1 so that the divisions below are defined; an index with no documents
  // and no words therefore shows averages of 1.
  const double documents = h.document_count == 0 ? 1 : h.document_count;
  const double words = h.total_words == 0 ? 1 : h.total_words;
  const double indexed = h.indexed_words == 0 ? 1 : h.indexed_words;
  Send_Message_Line("Average Words/Doc: " + Whole(words / documents));
  Send_Message_Line("Average Indexed Words/Doc:  " + Whole(indexed / documents));
  Send_Message_Line("");
  Send_Message_Line("Percentage words indexed:  " + Two_Places(indexed / words * 100) + "%");
  Send_Message_Line("");
  Send_Message_Line("Average index Bytes/Word:  " + Two_Places(index_size / words));
  Send_Message_Line("Average index Bytes/Indexed Word:  " + Two_Places(index_size / indexed));
  Send_Message_Line("");

  std::int64_t distinct = 0;
  // The first weighs each distinct word once, the second by its occurrences. With a one-letter
  // word found 9 times and a five-letter word found once, the means are 3.00 and 1.40.
  Weighted_Lengths by_entry, by_occurrence;
  For_Each_Word(Store(), [&](const TreeNextResult& e) {
    ++distinct;
    const double length = static_cast<double>(e.key.size());
    // The length is the number of bytes in the stored key.
    by_entry.Add(length, 1);
    by_occurrence.Add(length, static_cast<double>(e.field) + 1);
  });
  Send_Message_Line("Distinct words:  " + Grouped(distinct));
  Send_Message_Line("Average distinct word length:  " + Two_Places(by_entry.Mean()));
  Send_Message_Line("Average indexed word length:  " + Two_Places(by_occurrence.Mean()));
  Send_Message_Line("");
  Send_Message_Line("StDev distinct word length:  " + Two_Places(by_entry.Deviation()));
  Send_Message_Line("StDev indexed word length:  " + Two_Places(by_occurrence.Deviation()));
  Send_Message_Line("");

  std::int64_t from_disk = 0, from_catalogue = 0;
  For_Each_Document(Store(), [&](std::int32_t, const TDocumentRecord& record) {
    if (Record_Name(record).empty()) return;
    from_catalogue += record.length;
    // Looks up the file of every named document on disk, so this step grows with the catalogue. A
    // file that is not found adds 0, which makes the disk total smaller than the catalogue's.
    from_disk += Disk_Text_Size(record);
  });
  Send_Message_Line("Index Size:  " + Grouped(static_cast<std::int64_t>(index_size)));
  Send_Message_Line("Text Size from disk:  " + Grouped(from_disk));
  Send_Message_Line("Text Size from IXC:  " + Grouped(from_catalogue));
  // The overhead lines are left out when their text size is 0, as there is nothing to divide by.
  // An index of 500 bytes over 2000 bytes of text shows 25.00%.
  if (from_disk != 0)
    Send_Message_Line("TARQ Overhead (from disk):  " + Two_Places(index_size / static_cast<double>(from_disk) * 100) + "%");
  if (from_catalogue != 0)
    Send_Message_Line("TARQ Overhead (from IXC):  " + Two_Places(index_size / static_cast<double>(from_catalogue) * 100) +
                      "%");
}

// FORMATS [path]: the formats the current folder's configuration selects,
// then the format detected for each file the path matches.
void Show_Formats(const ParameterList& p) {
  std::string folder = Index_Folder_Name();
  // The folder name is used elsewhere as a direct prefix to file names, so it ends in a separator;
  // that is dropped here, except from a name of one character.
  if (folder.size() > 1) folder.pop_back();
  // This command runs without opening the index, so it sets up the configuration itself and has to
  // free it on both ways out.
  Reset_Config(Config(), folder, State().ansi_code_page);
  if (Aborted()) {
    Free_Config(Config());
    return;
  }
  Load_Allowed_Formats();
  std::string path = Word(p, 2);
  if (path.empty()) path = "*.*";
  if (path.size() == 2 && path[1] == ':') path += "\\*.*";  // a drive's files: no per-drive current folder here
  Send_Message_Line("SELECTED FORMATS: ");
  for (int ordinal = 0; ordinal < kFormatCount; ++ordinal)
    if (Format_Allowed(static_cast<std::uint8_t>(ordinal)))
      Send_Message_Line(std::string(13, ' ') + Format_Name(static_cast<std::uint8_t>(ordinal)));
  Send_Message_Line("   ");
  Send_Message_Line("");
  Send_Message_Line("FILES IN " + path);
  DosSearchRecord found;
  for (Dos_Find_First(path, kAttrAnyFile & ~kAttrDirectory, found); State().dos_error == 0 && !Aborted();
       Dos_Find_Next(found)) {
    // The search returns bare names, so the directory part of the pattern is put back in front
    // before the file is examined.
    const std::string full = Expand_File_Name(Directory_Part(path) + found.name);
    const std::uint8_t format = Detect_File_Format(full, "");
    Send_Message_Line(Pad_Left(full, 40) + "   " +
                      (format == format::kUnknown ? std::string("?") : Format_Name(format)));
  }
  Dos_Find_Close(found);
  Send_Message_Line("");
  Free_Config(Config());
}

void Show_OCR_Variants(const ParameterList& p) {
  IndexStore& store = Store();
  Open_OCR_Dictionary();
  // The matches are collected before any variant is looked up, because those lookups use the same
  // vocabulary tree and could disturb the cursor that Tree_Next relies on.
  std::vector<TreeNextResult> words;
  store.trees.Reset_Tree_Cursor(store.vocabulary);
  // Starts at the given word or the next key after it and runs to the end of the vocabulary; with
  // no word given it covers the whole.
  for (auto e = store.trees.Tree_Find_Or_Next(store.vocabulary, Word(p, 2)); e && !Aborted();
       e = store.trees.Tree_Next(store.vocabulary))
    words.push_back(*e);
  for (const TreeNextResult& e : words) {
    const std::vector<std::string> variants = OCR_Variants(e.key);
    if (variants.empty()) continue;
    Send_Message_Line(e.key + " occurs " + std::to_string(static_cast<std::int64_t>(e.field) + 1) +
                      " times, searching will also find:");
    for (const std::string& variant : variants) {
      // With field starting at -1, a variant for which the lookup sets nothing is shown with 0
      // occurrences.
      std::int32_t block = 0, field = -1;
      store.trees.Tree_Find(store.vocabulary, variant, block, field);
      Send_Message_Line("          " + variant + "  " + std::to_string(static_cast<std::int64_t>(field) + 1));
    }
  }
  Send_Message_Line("End.");
  Close_OCR_Dictionary();
}

void Output_Rendering_Test(const ParameterList& p) {
  const auto start = std::chrono::steady_clock::now();
  // Defaults to 1000 lines; 0 or a negative number sends none and only the timing is shown.
  const std::int32_t n = Number_Word(p, 2, 1000);
  for (std::int32_t i = 1; i <= n && !Aborted(); ++i)
    Send_Message_Line("repeated output line rendering test " + std::to_string(i));
  Send_Message_Line("");
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  Send_Message_Line("time taken = " + std::to_string(ms) + " ms.");
}

void Process_Transactions_Command(const ParameterList& p) {
  const auto start = std::chrono::steady_clock::now();
  Send_Message_Line("Process Transactions into " + Word(p, 2) + " from " + Word(p, 3));
  // Word 2 names the target and word 3 the source. This word is not in the table of index words,
  // so no index has been opened around the call.
  Process_Transaction_File(Word(p, 2), Word(p, 3), 0);
  // A failure is shown as a line of output, and the time taken still follows it.
  if (Aborted()) Send_Message_Line("Error: " + Message_Area_Text());
  Send_Message_Line("");
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  Send_Message_Line("time taken = " + std::to_string(ms) + " ms.");
}

bool Test_Switch_On() {
  const char* value = std::getenv(kSupportTestSwitch);
  // Unset, empty or starting with 0 means off, so 01 is off as well; other text, even no, turns
  // the switch on.
  return value != nullptr && value[0] != '\0' && value[0] != '0';
}

// The words that read the index, opened around them.
const std::map<std::string, std::function<void(const ParameterList&)>>& Index_Words() {
  // Built on the first call and kept. A handler listed here may rely on Store() being open, and
  // leaves the closing to Run_Support_Word; a word that must not have the index open belongs in
  // the branches there.
  static const std::map<std::string, std::function<void(const ParameterList&)>> words = {
      {"CHECK", [](const ParameterList& p) { Check_Database(Store(), Word(p, 2) == "LITE"); }},
      {"DUMP", Dump_Word},
      {"VTREE", Dump_Tree_Page},
      {"BLOCK", [](const ParameterList& p) { Show_Block(p, false); }},
      {"SAVEBLOCK", [](const ParameterList& p) { Show_Block(p, true); }},
      {"HEADERS", [](const ParameterList&) { List_Concordance_Heads(); }},
      {"SHOWFREE", [](const ParameterList&) { Show_Free_Space(); }},
      {"SHOWROOTS", [](const ParameterList&) { Show_Tree_Roots(); }},
      {"FINDFAT", [](const ParameterList&) { Find_Fat_Blocks(); }},
      {"LIST", [](const ParameterList& p) { List_Documents_For_Support(Word(p, 2) == "DETAIL"); }},
      {"TAGSTATS", [](const ParameterList&) { Show_Tag_Statistics(); }},
      {"BLOCKSTATS", [](const ParameterList&) { Show_Block_Statistics(); }},
      {"SHOWOCR", Show_OCR_Variants},
      {"STATS", [](const ParameterList&) { Show_Statistics(); }},
  };
  return words;
}

void Run_Support_Word(const ParameterList& p) {
  const std::string word = Word(p, 1);
  const auto& index_words = Index_Words();
  // Words are compared exactly, including case.
  if (const auto found = index_words.find(word); found != index_words.end()) {
    if (!Open_Index()) return;
    found->second(p);
    // Not reached when a handler throws; the catch in Support_Command closes the files in that
    // case.
    Close_Database_Files();
  } else if (word == "CLOSE" || word == "CORRUPT") {
    Set_Corrupt_Flag(word == "CORRUPT");
  } else if (word == "ERROR") {
    Raise_Error(kErrorInternal, "Simulated Error");
  } else if (word == "EXCEPT") {
    throw std::runtime_error("Synthesised exception");
  } else if (word == "STATUS") {
  } else if (word == "OPTIONS") {
    Place_Report_Text("DataBase Options", 0);
    for (int i = 0; i < 3; ++i) Send_Message_Line("");
  } else if (word == "MORVTEST") {
    Output_Rendering_Test(p);
  } else if (word == "PROCESS_TRANS") {
    Process_Transactions_Command(p);
  } else if (word == "SCANTRACE") {
    // The setting stays in the scanner's state after the command ends. Any word other than ON, or
    // none at all, turns it off.
    State().Part<ScanState>().trace = Word(p, 2) == "ON";
    Send_Message_Line(State().Part<ScanState>().trace ? "SCANTRACE is now ON" : "SCANTRACE is now OFF");
  } else if ((word == "RUNERROR" || word == "MAKEAV") && Test_Switch_On()) {
    // Fault injection: a failure the engine did not foresee, raised as one.
    throw std::runtime_error(word == "RUNERROR" ? "Synthesised run-time error" : "Synthesised access violation");
  } else if (word == "FORMATS") {
    Show_Formats(p);
  } else {
    // RUNERROR and MAKEAV also end up here while the test switch is off, so they look like words
    // that do not exist.
    Raise_Error(kUnknownWord, "");
  }
}


}  // namespace

void Support_Command(const ParameterList& parameters) {
  try {
    // Errors raised with Raise_Error return normally through here; only thrown exceptions take the
    // path below, where the index may or may not be open.
    Run_Support_Word(parameters);
  } catch (const std::exception& failure) {
    // A failure thrown inside the engine ends the command, never the host.
    Close_Database_Files();
    Raise_Error(kErrorDetailOnly, failure.what());
  }
}

}  // namespace brev::engine
