// The word index of a records database, written through the record library.
#include "word_index_db.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

#include "layouts/schema.h"
#include "recordio/recordio.h"

namespace brev::indexbuild {

namespace {

struct Field {
  int offset, length, repeat;
};

// Looks the column up by exact name in the layout of the given file code. An unknown code and an
// unknown column end in the same logic_error, which is no Failure.
Field field(std::string_view code, std::string_view column) {
  const layouts::FileLayout* layout = layouts::FindFileLayout(code);
  if (layout)
    for (const auto& c : layout->columns)
      if (c.column == column) return {c.offset, c.length, c.repeat};
  throw std::logic_error("no layout field " + std::string(column));
}

// Elements of a repeated field lie back to back: with offset 100 and length 20, element 2 starts
// at 140. Trailing blanks and NULs are cut, so an unfilled element gives an empty string.
std::string text_of(const FileControlBlock& b, Field f, int element = 0) {
  std::string s(b.record + f.offset + element * f.length, size_t(f.length));
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// Record fields carry no terminator, so the digits go into a zeroed buffer first; the limit of 15
// keeps its last byte zero for strtol. "00042" gives 42, a blank field 0.
int32_t number_of(const FileControlBlock& b, Field f) {
  char digits[16] = {};
  std::memcpy(digits, b.record + f.offset, size_t(std::min(f.length, 15)));
  return int32_t(std::strtol(digits, nullptr, 10));
}

void put_number(FileControlBlock& b, Field f, int32_t value) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%0*d", f.length, value);
  std::memcpy(b.record + f.offset, digits, size_t(f.length));
}

// The file code is padded with blanks to four characters, so "BOX" is stored as "BOX "; a code may
// not be longer than that.
FileControlBlock block_for(short connection, const char* code) {
  FileControlBlock b{};
  std::memset(b.file_code, ' ', 4);
  std::memcpy(b.file_code, code, std::strlen(code));
  std::memset(b.record, ' ', sizeof b.record);
  b.connection = connection;
  return b;
}

// Carries the failing call's name in what() and its status beside it, so that one catch block can
// report both.
class Failure : public std::runtime_error {
 public:
  Failure(const std::string& call, short status) : std::runtime_error(call), status(status) {}
  short status;
};

void check(short status, const char* call) {
  if (status != IO_OK) throw Failure(call, status);
}

// Calls visit(block) for every record of the file in key order.
template <typename Visit>
void for_each_record(FileControlBlock& b, Visit visit) {
  // The same block is refilled for each record, so visit must copy whatever it wants to keep.
  std::memset(b.record, 0, sizeof b.record);
  if (io_start(&b, 0, 0, 1) != IO_OK) return;  // an empty file cannot be positioned
  while (io_next(&b, 0) == IO_OK) visit(b);
  io_endstart(&b);
}

// Deletes the first record again and again until positioning or reading finds none. A failed
// delete must throw, or the loop would meet the same record forever.
void clear_file(FileControlBlock& b) {
  for (;;) {
    std::memset(b.record, 0, sizeof b.record);
    if (io_start(&b, 0, 0, 1) != IO_OK || io_next(&b, 0) != IO_OK) break;
    // The positioning is ended before the delete and made afresh in the next round; the record
    // just read stays in the block for io_delete.
    io_endstart(&b);
    check(io_delete(&b), "io_delete");
  }
  io_endstart(&b);
}

// Only the field's first byte counts, and everything but Y or y, a blank included, means off.
bool switch_on(const FileControlBlock& c00, std::string_view column) {
  const char c = c00.record[field("CONF", column).offset];
  return c == 'Y' || c == 'y';
}

}  // namespace

// Collects all texts in the builder first and only then replaces the index files, so a failure
// while reading leaves the old records untouched. Each checked call that fails jumps to the catch
// block.
DatabaseIndexResult BuildDatabaseIndex(short connection, bool raw, const Thesaurus* thesaurus) {
  DatabaseIndexResult result;
  FileControlBlock matr = block_for(connection, "MATR");
  try {
    // The re-index holds the word matrix exclusively from start to end, so
    // that no launcher signs on to the database while its index changes.
    check(io_create(&matr, ""), "io_create MATR");
    check(io_open_exclusive(&matr, ""), "io_open_exclusive MATR");
    FileControlBlock conf = block_for(connection, "CONF");
    check(io_open(&conf, ""), "io_open CONF");
    std::memcpy(conf.record, "C00", 3);
    check(io_read(&conf, 0, 0), "io_read C00");

    BuildOptions options;
    options.raw = raw;
    options.sound_alike = switch_on(conf, "conf_sound_alike");
    options.conflate = switch_on(conf, "conf_conflation");
    IndexBuilder builder(options);
    const Field important = field("CONF", "conf_important_words");
    std::vector<std::string> words;
    // The list ends at its first empty element: "A", "B", "", "D" yields two words.
    for (int k = 0; k < important.repeat; ++k) {
      std::string w = text_of(conf, important, k);
      if (w.empty()) break;
      words.push_back(w);
    }
    builder.set_important_words(words);
    if (thesaurus)
      for (const auto& [term, equivalents] : *thesaurus) builder.add_synonyms(term, equivalents);

    // File folders: title lines and description lines (group 0).
    FileControlBlock file = block_for(connection, "FILE");
    check(io_open(&file, ""), "io_open FILE");
    const Field file_no = field("FILE", "file_internal_no"), description = field("FILE", "file_description");
    for_each_record(file, [&](const FileControlBlock& b) {
      const int32_t n = number_of(b, file_no);
      result.highest_file = std::max(result.highest_file, n);
      std::string text;
      for (const char* title : {"file_title1", "file_title2", "file_title3", "file_title4"})
        text += text_of(b, field("FILE", title)) + " ";
      // text_of trims each element, so the added blank keeps the last word of one line apart from
      // the first word of the next.
      for (int k = 0; k < description.repeat; ++k) text += text_of(b, description, k) + " ";
      builder.add_text(n, 0, text);
    });

    // Documents: the abstract (group 1) and the author (group 2).
    FileControlBlock docs = block_for(connection, "DOCS");
    check(io_open(&docs, ""), "io_open DOCS");
    const Field doc_no = field("DOCS", "doc_internal_no");
    for_each_record(docs, [&](const FileControlBlock& b) {
      const int32_t n = number_of(b, doc_no);
      result.highest_document = std::max(result.highest_document, n);
      builder.add_text(n, 1, text_of(b, field("DOCS", "doc_abstract")));
      builder.add_text(n, 2, text_of(b, field("DOCS", "doc_author")));
    });

    // Boxes: the description and the other content (group 3), joined as the
    // result lists join them for the re-check. The other content is the
    // box's lines in line order, each right-trimmed; a database without the
    // other-content file has none.
    std::map<int32_t, std::string> other_content;
    FileControlBlock cont = block_for(connection, "CONT");
    if (io_open(&cont, "") == IO_OK) {
      const Field cont_no = field("CONT", "cont_internal_no"), cont_text = field("CONT", "cont_text");
      for_each_record(cont, [&](const FileControlBlock& b) {
        // Nothing is put between the lines, so "ABC " and "DEF" become "ABCDEF". Their order comes
        // from the key order of the file.
        other_content[number_of(b, cont_no)] += text_of(b, cont_text);
      });
    }
    FileControlBlock box = block_for(connection, "BOX");
    check(io_open(&box, ""), "io_open BOX");
    const Field box_no = field("BOX", "box_internal_no");
    for_each_record(box, [&](const FileControlBlock& b) {
      const int32_t n = number_of(b, box_no);
      result.highest_box = std::max(result.highest_box, n);
      const auto other = other_content.find(n);
      builder.add_text(n, 3, text_of(b, field("BOX", "box_description")) + " " +
                                 (other == other_content.end() ? std::string() : other->second));
    });

    // Clearing, refilling and the C00 counters share one transaction, so they belong together
    // between here and io_tranend.
    check(io_transtart(connection, 0), "io_transtart");
    clear_file(matr);
    for (const auto& rec : builder.matrix_records()) {
      std::memset(matr.record, 0, sizeof matr.record);
      std::memcpy(matr.record, &rec, sizeof rec);
      check(io_add(&matr), "io_add MATR");
      ++result.matrix_records;
    }
    FileControlBlock word = block_for(connection, "WORD");
    check(io_create(&word, ""), "io_create WORD");
    clear_file(word);
    for (const std::string& rec : builder.word_records()) {
      // Records may differ in length; without the blanks a short one would keep the tail of its
      // predecessor.
      std::memset(word.record, ' ', sizeof word.record);
      std::memcpy(word.record, rec.data(), rec.size());
      check(io_add(&word), "io_add WORD");
      ++result.words;
    }
    // An empty thesaurus differs from a null one: it still clears THES.
    if (thesaurus) {
      FileControlBlock thes = block_for(connection, "THES");
      check(io_create(&thes, ""), "io_create THES");
      clear_file(thes);
      for (const std::string& rec : builder.thesaurus_records()) {
        std::memset(thes.record, ' ', sizeof thes.record);
        std::memcpy(thes.record, rec.data(), rec.size());
        check(io_add(&thes), "io_add THES");
        ++result.thesaurus_records;
      }
    }

    // The counters only grow: numbers handed out before stay taken.
    std::memcpy(conf.record, "C00", 3);
    // Read anew, so that the rewrite puts back the other C00 fields as they are now, not as they
    // were before the texts were read.
    check(io_read(&conf, 0, 1), "io_read C00 for update");
    const Field doc_size = field("CONF", "conf_doc_index_size"), file_size = field("CONF", "conf_file_index_size"),
                box_size = field("CONF", "conf_box_index_size");
    // With 500 in C00, a highest document of 480 leaves 500, while 520 replaces it.
    put_number(conf, doc_size, std::max(number_of(conf, doc_size), result.highest_document));
    put_number(conf, file_size, std::max(number_of(conf, file_size), result.highest_file));
    put_number(conf, box_size, std::max(number_of(conf, box_size), result.highest_box));
    check(io_rewrite(&conf), "io_rewrite C00");
    io_unlock(&conf);
    check(io_tranend(connection, 1), "io_tranend");
  } catch (const Failure& f) {
    // The return value is ignored, so the result reports the call that threw. Its counts keep what
    // was reached before the failure.
    io_tranend(connection, 2);
    result.status = f.status;
    result.failed_call = f.what();
  }
  io_close(&matr);  // gives up the exclusive keep
  return result;
}

}  // namespace brev::indexbuild
