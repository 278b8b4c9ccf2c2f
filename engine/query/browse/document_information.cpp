/*
 * Answers a host's questions about the documents of the open database: where they lie, their names
 * and formats, and their catalogue records. A document is reached either by its position in the
 * found list, where several calls take 0 as the front page, or by its name, looked up in the name
 * tree of one chain link after another. A name lookup leaves the link it found current, and the
 * record and tree calls after it depend on that. Paths are built under the document's own format,
 * which is lent to the reader for the duration of the call.
 */
#include "engine/query/browse/document_information.h"

#include <algorithm>
#include <utility>

#include "engine/frame/code_pages.h"
#include "engine/frame/database_open.h"
#include "engine/frame/document_files.h"
#include "engine/frame/errors.h"
#include "engine/frame/index_config.h"
#include "engine/frame/names.h"
#include "engine/frame/short_strings.h"
#include "engine/query/browse/found_document_list.h"
#include "engine/query/browse/key_names.h"
#include "engine/query/find/find_state.h"
#include "engine/readers/frame/document_names.h"
#include "engine/readers/frame/document_slots.h"
#include "engine/readers/frame/format_tables.h"

namespace brev::engine {
namespace {

struct InformationState : StatePart<InformationState> {
  // Set by Base_Dir_For_Document and empty until then, so Current_Document_File_Name answers for
  // the latest of those calls.
  std::string current_file_name;
  bool context_adjust = false;
};

InformationState& Information() { return State().Part<InformationState>(); }

// An indexed name's index in the chain (left current) and its number there.
struct Located_Name {
  int link = 0;  // 0: not indexed
  // Counts within the link; Link_Base must be added to get the number in the whole chain.
  std::int32_t local = 0;
  // The second value stored with the name's key, kept so that a rename can store it again under
  // the new key.
  std::int32_t field = 0;
};

// At least 1, so that a database without a chain is still searched once; Use_Link then does
// nothing.
int Chain_Links() { return std::max<int>(1, static_cast<int>(Database().links.size())); }

void Use_Link(int link) {
  if (!Database().links.empty()) Switch_Chain_Link(link);
}

// The first link in chain order that has the name wins, and links without a block pool are passed
// over. The link current before the call is not restored, and after a failed search the last link
// tried stays current.
Located_Name Locate_Indexed_Name(const std::string& name) {
  DatabaseState& db = Database();
  if (!db.database_open || name.empty()) return {};
  for (int link = 1; link <= Chain_Links(); ++link) {
    Use_Link(link);
    if (!db.store->blocks.PoolExists()) continue;
    IndexStore& store = *db.store;
    std::int32_t data = 0, field = 0;
    store.trees.Tree_Find(store.names, name, data, field);
    if (store.trees.tree_found) return {link, data, field};
  }
  return {};
}

// Links count from 1. With a base of 100, local document 5 of the link is document 105 of the
// chain; without a chain both numbers are the same.
std::int32_t Link_Base(int link) {
  const DatabaseState& db = Database();
  return db.links.empty() ? 0 : db.links[static_cast<std::size_t>(link - 1)].base;
}

bool Open_For_Update() { return Database().database_open && Database().access_mode != FileAccessMode::kRead; }

// The front page's document number, 0 when it is not indexed.
std::int32_t Front_Page_Number() { return Find_Document_By_Name(Database().front_page); }

std::int32_t Found_Or_Front_Page(std::int32_t n) {
  return n == 0 ? Front_Page_Number() : Get_Found_Document_Entry(n, false).document_number;
}

bool Is_Remote_Name(const std::string& name) {
  const std::string upper = Upper_Case_String(name.substr(0, 6));
  return upper.rfind("HTTP", 0) == 0 || upper.rfind("HTTPS", 0) == 0 || upper.rfind("SHTTP", 0) == 0 ||
         upper.rfind("FTP", 0) == 0;
}

// The catalogue name of a found document (its format made current for the
// path rules), restoring the reader's format after.
template <class Work>
std::string With_Record_Format(std::uint8_t format, Work work) {
  // The format is set before the work runs because path building consults the reader's format. The
  // result is taken by value, so it outlives the restoring of the old format.
  ReaderState& r = Reader();
  const std::uint8_t saved = r.format;
  r.format = format;
  std::string result = work();
  r.format = saved;
  return result;
}

bool Is_Keystroke_Special(char c) { return std::string_view("+^%~(){}").find(c) != std::string_view::npos; }

// Turns a key name into keystroke notation: prefixes for the modifiers, then the key.
// "Ctrl-Shift-F1" gives "^+{F1}" and "Alt-X" gives "%x".
std::string Keystroke_Of_Key_Name(std::string key) {
  key = Upper_Case_String(key);
  std::string out;
  // Repeats until a pass strips nothing, since modifiers may come in another order than the
  // table's: "SHIFT-ALT-X" loses SHIFT in the first pass and ALT in the second, giving "+%x".
  for (bool more = true; more;) {
    more = false;
    for (const auto& [modifier, prefix] : {std::pair{"ALT-", '%'}, std::pair{"CTRL-", '^'}, std::pair{"SHIFT-", '+'}}) {
      const std::string_view m(modifier);
      // The name must be longer than the modifier, so a bare "ALT-" stays a key name and the key
      // never becomes empty here.
      if (key.size() > m.size() && key.compare(0, m.size(), m) == 0) {
        out += prefix;
        key.erase(0, m.size());
        more = true;
      }
    }
  }
  if (key == "BKSPACE") key = "BS";
  else if (key == "PAGEUP") key = "PGUP";
  else if (key == "PAGEDOWN") key = "PGDN";
  // A single plain character goes out in lower case without braces; one that has a meaning in the
  // notation is braced like a named key, so "+" becomes "{+}".
  if (key.size() == 1 && !Is_Keystroke_Special(key[0]))
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
  else
    out += "{" + key + "}";
  return out;
}

}  // namespace

// Searches the list from the front, so the first position wins; 0 means the document is not in it.
std::int32_t Found_Document_Position(std::int32_t document) {
  if (document == 0) return 0;
  const std::int32_t count = Found_Document_Count();
  for (std::int32_t n = 1; n <= count; ++n)
    if (Get_Found_Document_Entry(n, false).document_number == document) return n;
  return 0;
}

std::int32_t Found_Document_Format(std::int32_t n) {
  const Found_Document_Entry entry = Get_Found_Document_Entry(n, false);
  if (entry.document_number == 0) return 0;
  TDocumentRecord record{};
  Read_Document_Record(record, entry.document_number);
  // A document held as raw HTML answers the format it came from, when that is known. Otherwise the
  // top bit is masked off: a stored 0x85 answers 5.
  if (record.format == format::kHtmlRaw && record.source_format != format::kUnknown) return record.source_format;
  return record.format & 0x7F;
}

const std::string& Current_Document_File_Name() { return Information().current_file_name; }

// Also records the document's full path for Current_Document_File_Name, even when the folder
// returned is empty. When no document is found the record stays zeroed and the path is made from
// an empty name.
std::string Base_Dir_For_Document(std::int32_t n) {
  if (Is_Document_Slot_Open(1)) Switch_Document_Slot(1);
  const std::int32_t document = Found_Or_Front_Page(n);
  TDocumentRecord record{};
  if (document != 0) Read_Document_Record(record, document);
  Information().current_file_name = Make_Document_Path(Record_Name(record), record.format);
  if (record.format == '&' || record.format == '-') return {};
  return Database().database_folder;
}

Document_Id Get_Document_Id_Worker(std::int32_t n) {
  if (Is_Document_Slot_Open(1)) Switch_Document_Slot(1);
  Document_Id id;
  id.folder = Database().database_folder;
  // The finds of this engine place no pseudo-documents at the head of the
  // list: found document n is the n-th distinct document of the result.
  const Rlist& result = Find().current_result;
  // Counts documents, not hits, by skipping entries that repeat the document before them; this
  // needs the hits of a document to stand together. For documents 4, 4, 7, 9 and n = 2 the answer
  // is 7.
  std::int32_t distinct = 0, previous = 0;
  for (std::int32_t i = 1; i <= result.Live_Count() && n > 0; ++i) {
    const std::int32_t document = result.At(i).document;
    if (document == previous) continue;
    previous = document;
    if (++distinct == n) {
      id.number = document;
      break;
    }
  }
  // Turns the chain number into the link's own number and folder: document 105 in a link with base
  // 100 becomes 5.
  const DatabaseState& db = Database();
  if (id.number != 0 && !db.links.empty()) {
    const int link = Find_Chain_Link(id.number);
    if (link >= 1 && link <= static_cast<int>(db.links.size())) {
      id.folder = db.links[static_cast<std::size_t>(link - 1)].folder;
      id.number -= db.links[static_cast<std::size_t>(link - 1)].base;
    }
  }
  // Reached with 0 when n is zero, negative or greater than the count of distinct documents.
  if (id.number == 0) Raise_Error(kErrorDetailOnly, "Invalid document number");
  return id;
}

std::int32_t Direct_IXC_Read_Worker(const std::string& name, TDocumentRecord& record) {
  const Located_Name located = Locate_Indexed_Name(name);
  if (located.link == 0) return -1;
  Read_Document_Record(record, located.local + Link_Base(located.link));
  return 0;
}

// An unknown name gives -1 even when the database is read-only; -2 means the name exists but
// cannot be written. The record is written under its number within the link that the lookup left
// current.
std::int16_t Direct_IXC_Write_Worker(const std::string& name, const TDocumentRecord& record) {
  const Located_Name located = Locate_Indexed_Name(name);
  if (located.link == 0) return -1;
  if (!Open_For_Update()) return -2;
  Write_Document_Record(record, located.local);
  return 0;
}

// Result 0, 1 when the old name is not indexed, 2 when the new one already is (also when both are
// equal), 3 when the database is not open for update.
std::int16_t Rename_Indexed_Document_Worker(const std::string& old_name, const std::string& new_name) {
  if (!Open_For_Update()) return 3;
  if (Locate_Indexed_Name(new_name).link != 0) return 2;
  // The old name must be looked up last: its link has to be the current one for the store taken
  // below and for the record write.
  const Located_Name located = Locate_Indexed_Name(old_name);
  if (located.link == 0) return 1;
  IndexStore& store = *Database().store;
  TDocumentRecord record{};
  store.catalogue.Read(located.local, record);
  Set_Record_Name(record, new_name);
  Write_Document_Record(record, located.local);
  // The key is replaced, not edited, and carries the same document number and field: a field of 3
  // is passed as 4 and stored as 3.
  store.trees.Tree_Delete(store.names, old_name);
  std::string key = new_name;
  // A new key stores the field given less one.
  store.trees.Tree_Insert(store.names, located.local, located.field + 1, key);
  return 0;
}

// Kind 1 asks for the display name and kind 2 for the keyword, cut to 20 characters. An ordinal
// outside the table gives an empty string, as does another kind unless the row has a name of its
// own.
std::string Format_Attribute(std::int16_t ordinal, std::int16_t kind) {
  if (ordinal < 0 || ordinal >= kFormatCount) return {};
  const bool display = kind == 1;
  const DocumentFormat& row = kDocumentFormats[ordinal];
  // A format the choice list does not offer answers its row's own name, whatever the kind.
  if (!row.attribute.empty()) return std::string(display && !row.shown.empty() ? row.shown : row.attribute);
  const auto ordinal_byte = static_cast<std::uint8_t>(ordinal);
  if (display) return Format_Choice_Display_Name(Format_Choice_Entry(ordinal_byte));
  if (kind == 2) return Format_Ordinal_Keyword(ordinal_byte).substr(0, 20);
  return {};
}

std::string Translate_Filenames_Worker(const std::string& text) {
  return Trim_Blanks(Expand_Key_Names(text, kShortStringMax));
}

std::string Translate_Keynames_Worker(const std::string& text) {
  const std::string expanded = Expand_Key_Names(text, kShortStringMax);
  std::string out;
  for (std::size_t i = 0; i < expanded.size(); ++i) {
    const char c = expanded[i];
    const std::size_t close = c == '{' ? expanded.find('}', i + 1) : std::string::npos;
    // Only a closed, non-empty brace pair is read as a key name. Other special characters, a lone
    // brace included, are literal text and get braces: "a+b" becomes "a{+}b".
    if (close != std::string::npos && close > i + 1) {
      out += Keystroke_Of_Key_Name(expanded.substr(i + 1, close - i - 1));
      i = close;
    } else if (Is_Keystroke_Special(c)) {
      out += std::string("{") + c + "}";
    } else {
      out += c;
    }
  }
  return Trim_Blanks(out);
}

std::string Document_Long_File_Name(std::int32_t n) {
  std::string name;
  std::uint8_t format = 0;
  // The front page need not be indexed: its configured name then serves, with format 0.
  if (n == 0) {
    name = Database().front_page;
    if (const std::int32_t document = Front_Page_Number()) {
      TDocumentRecord record{};
      Read_Document_Record(record, document);
      name = Record_Name(record);
      format = record.format;
    }
  } else {
    const Found_Document_Entry entry = Get_Found_Document_Entry(n, true);
    if (entry.document_number == 0) return {};
    name = entry.name;
    format = entry.format;
  }
  if (name.empty() || Is_Remote_Name(name)) return name;
  return With_Record_Format(format, [&] {
    // Keeps as many trailing parts of the full path as the catalogue name has. "SUB\A.TXT" has one
    // backslash, so the loop steps back over two in "C:\DB\SUB\A.TXT" and leaves "SUB\A.TXT". When
    // the path runs out of backslashes it is kept whole.
    const int levels = Count_Char(name, '\\');
    const std::string full = Make_Document_Path(name, format);
    const bool drive_name = name.size() > 1 && name[1] == ':';
    // A name with a drive letter whose path became a network path is returned whole, since its
    // parts no longer correspond.
    if (drive_name && full.rfind("\\\\", 0) == 0) return Oem_Member_To_Ansi(full);
    std::size_t start = full.size();
    for (int k = 0; k <= levels && start != std::string::npos && start > 0; ++k)
      start = full.rfind('\\', start - 1);
    const std::string kept = start == std::string::npos ? full : full.substr(start + 1);
    return Oem_Member_To_Ansi(kept);
  });
}

// Unlike the long file name, position 0 is not taken as the front page here and gives an empty
// string.
std::string Document_Fully_Qualified_Name(std::int32_t n) {
  if (n <= 0) return {};
  if (Is_Document_Slot_Open(1)) Switch_Document_Slot(1);
  const Found_Document_Entry entry = Get_Found_Document_Entry(n, true);
  if (entry.document_number == 0) return {};
  if (Is_Remote_Name(entry.name)) return entry.name;
  return With_Record_Format(entry.format,
                            [&] { return Oem_Member_To_Ansi(Make_Document_Path(entry.name, entry.format)); });
}

// Finds the document an annotation file belongs to, first by shared base name in all links, then
// among archive members. The link of the document found stays current.
std::string Find_Document_For_Annotation_Worker(const std::string& name) {
  DatabaseState& db = Database();
  if (!db.database_open) return {};
  const std::size_t dot = name.rfind('.');
  // The dot is kept, so that "REPORT.ANN" looks for "REPORT." and does not match "REPORT2.DOC".
  const std::string base = dot == std::string::npos ? name : name.substr(0, dot + 1);
  for (int link = 1; link <= Chain_Links(); ++link) {
    Use_Link(link);
    if (!db.store->blocks.PoolExists()) continue;
    IndexStore& store = *db.store;
    std::optional<TreeNextResult> found = store.trees.Tree_Find_Or_Next(store.names, base);
    // The annotation file may itself be indexed and come first in key order, so one such key is
    // stepped over before the base name is compared.
    if (found && Upper_Case_String(File_Extension(found->key)) == "ANN") found = store.trees.Tree_Next(store.names);
    if (found && found->key.rfind(base, 0) == 0) return found->key;
  }
  // Archive members: their annotation files lie beside the archive.
  const std::string folder = Directory_Part(name);
  const std::string full = Expand_File_Name(name);
  for (int link = 1; link <= Chain_Links(); ++link) {
    Use_Link(link);
    if (!db.store->blocks.PoolExists()) continue;
    IndexStore& store = *db.store;
    // Keys come in order, so those of the folder stand together and the walk ends at the first key
    // outside it. An empty folder matches every key and walks the link's whole name tree.
    for (std::optional<TreeNextResult> key = store.trees.Tree_Find_Or_Next(store.names, folder);
         key && key->key.rfind(folder, 0) == 0; key = store.trees.Tree_Next(store.names)) {
      if (Is_Zip_Member_Name(key->key) &&
          Upper_Case_String(Annotation_File_Name(Make_Document_Path(key->key, 0))) == Upper_Case_String(full))
        return key->key;
    }
  }
  return {};
}

void Set_Context_Adjust(bool on) { Information().context_adjust = on; }
bool Context_Adjust() { return Information().context_adjust; }

}  // namespace brev::engine
