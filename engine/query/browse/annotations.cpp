/*
 * Holds a document's annotations in memory while it is open and turns them into lines of a text
 * file and back. Loading derives the file name from the document's, checks the title line and
 * parses the entries into two parallel vectors; saving writes them out again and then empties the
 * store. Note text lies apart, in fixed-size pages of the store, and a note's body holds just
 * their numbers. A body therefore has meaning only while the slot that owns those pages is
 * current. Loading and saving build their path from base_name, so the name must be looked up
 * first.
 */
#include "engine/query/browse/annotations.h"

#include <algorithm>
#include <cstdio>

#include "engine/frame/audit.h"
#include "engine/frame/code_pages.h"
#include "engine/frame/doc_catalogue.h"
#include "engine/frame/document_files.h"
#include "engine/frame/errors.h"
#include "engine/frame/files.h"
#include "engine/frame/host_path.h"
#include "engine/frame/neighbours.h"
#include "engine/frame/own_files.h"
#include "engine/frame/settings_state.h"
#include "engine/frame/short_strings.h"
#include "engine/frame/store_files.h"
#include "engine/query/browse/document_browse.h"
#include "engine/query/indexing/index_records.h"
#include "engine/readers/frame/document_slots.h"

namespace brev::engine {
namespace {

struct AnnotationPart : StatePart<AnnotationPart> {
  Annotation_Store store;
};

const char* const kBuiltInGraphicTypes[] = {"TIF", "BMP", "TGA", "PCX", "WMF", "GIF", "EPS", "DIB",
                                            "DCX", "JPG", "WPG", "IMG", "DXF", "FAX", "PCD", "PNG"};
constexpr std::size_t kMaxGraphicTypes = 32;

// Belongs to the engine's state, not to a document slot, so one list serves the documents of all
// slots.
struct GraphicTypesState : StatePart<GraphicTypesState> {
  std::vector<std::string> types{std::begin(kBuiltInGraphicTypes), std::end(kBuiltInGraphicTypes)};
};

std::string Annotation_File(const Annotation_Store& store) { return store.base_name + ".ANN"; }

// The flag is cleared after the error is raised, so that a bad entry or a failed save does not cut
// short work that watches it, such as the building of display lines.
void Report(const std::string& text) {
  Raise_Error(kErrorInterrupted, text);
  Set_Abort_Flag(0);
}

// Two int32 numbers, blank-separated, at the start of the line; the rest
// after them (leading blanks gone) is left in rest.
bool Read_Anchors(const std::string& line, std::int32_t& a, std::int32_t& b, std::string& rest) {
  std::size_t at = 0;
  // Each call moves past one blank-delimited word, so two calls take the two numbers: "12 40 NOTE
  // 3" gives a = 12 and b = 40, and leaves "NOTE 3" as rest.
  auto number = [&](std::int32_t& value) {
    while (at < line.size() && line[at] == ' ') ++at;
    const std::size_t start = at;
    while (at < line.size() && line[at] != ' ') ++at;
    return Str_To_Long(std::string_view(line).substr(start, at - start), value);
  };
  if (!number(a) || !number(b)) return false;
  while (at < line.size() && line[at] == ' ') ++at;
  rest = line.substr(at);
  return true;
}

// The lines of the file with their end (LF, and a CR before it, dropped);
// a note's text is read from the raw bytes at a line's start.
class Line_Reader {
 public:
  // Keeps a reference, not a copy: the string must outlive the reader and stay unchanged.
  explicit Line_Reader(const std::string& bytes) : bytes_(bytes) {}
  bool At_End() const { return at_ >= bytes_.size(); }
  std::string Next_Line() {
    const std::size_t lf = bytes_.find('\n', at_);
    const std::size_t end = lf == std::string::npos ? bytes_.size() : lf;
    std::string line = bytes_.substr(at_, end - at_);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A last line without a line feed moves to the end of the bytes, so At_End turns true and the
    // loading loop stops.
    at_ = lf == std::string::npos ? bytes_.size() : lf + 1;
    return line;
  }
  // Characters up to n line feeds (or the end): line feeds dropped, CRs kept.
  std::string Note_Lines(int n) {
    std::string text;
    // The position also steps past the nth line feed, so Next_Line goes on at a line's start. With
    // n = 2, "a\r\nb\r\n" gives "a\rb\r"; a count of 0 or less takes nothing.
    for (int passed = 0; passed < n && at_ < bytes_.size(); ++at_) {
      const char c = bytes_[at_];
      if (c == '\n') ++passed;
      else text += c;
    }
    return text;
  }

 private:
  const std::string& bytes_;
  std::size_t at_ = 0;
};

// Cuts the first word off rest and returns it in upper case, so that keywords match in either
// case. Just one blank goes with it; further blanks stay in rest, which matters for QUERY, whose
// text is stored untrimmed. With no blank at all, rest becomes empty.
std::string Keyword_Of(std::string& rest) {
  const std::size_t blank = rest.find(' ');
  std::string keyword = Upper_Case_String(rest.substr(0, blank));
  rest = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
  return keyword;
}

// One entry from its header line on; false (error reported) for a bad header.
bool Read_Entry(const std::string& line, Line_Reader& reader, const std::string& file_name) {
  Annotation_Position position{};
  std::string rest;
  // The note is the union's first member, so the empty braces set its length and page count to 0,
  // from which Set_Note_Char starts adding pages.
  Annotation_Body body{};
  const auto invalid = [&] {
    Report("Invalid entry in " + file_name + ": " + line);
    return false;
  };
  std::int32_t a = 0, b = 0;  // the position is packed: its fields take the values
  if (!Read_Anchors(line, a, b, rest)) return invalid();
  position.a = a;
  position.b = b;
  const std::string keyword = Keyword_Of(rest);
  if (keyword == "GRAPHIC") {
    position.kind = kAnnotationGraphic;
    // The file may name the graphic relative to its own folder; the body holds the joined path,
    // and Write_Entry shortens it again.
    Set_Short_Field(body.argument, sizeof body.argument, Make_Annotation_Path(Trim_Blanks(rest)));
  } else if (keyword == "HYPER") {
    position.kind = kAnnotationHyper;
    Set_Short_Field(body.argument, sizeof body.argument, Trim_Blanks(rest));
  } else if (keyword == "QUERY") {
    position.kind = kAnnotationQuery;
    Set_Short_Field(body.argument, sizeof body.argument, rest);
  } else if (keyword == "DDA") {
    position.kind = kAnnotationDda;
    Set_Short_Field(body.dda.text, sizeof body.dda.text, Trim_Blanks(rest));
    // A DDA entry spans three lines. The other two are taken from the reader here, in the order
    // Write_Entry puts them out, so the loading loop does not meet them as headers.
    const std::string path = Upper_Case_String(Trim_Blanks(reader.Next_Line()));
    Set_Short_Field(body.dda.path, sizeof body.dda.path, Make_Annotation_Path(path));
    Set_Short_Field(body.dda.third, sizeof body.dda.third, Trim_Blanks(reader.Next_Line()));
  } else if (keyword == "NOTE") {
    position.kind = kAnnotationNote;
    std::int32_t lines = 0;
    // A count that cannot be read as a number falls back to 5 lines.
    if (!Str_To_Long(Trim_Blanks(rest), lines)) lines = 5;
    Set_Note_Text(body, reader.Note_Lines(lines));
  } else {
    return invalid();
  }
  Add_Annotation_Entry(position, body);
  return true;
}

void Append_Line(std::string& out, std::string_view line) {
  out.append(line);
  out.append("\r\n");
}

std::string Header(const Annotation_Position& p, std::string_view keyword, std::string_view argument) {
  return std::to_string(p.a) + " " + std::to_string(p.b) + " " + std::string(keyword) + " " + std::string(argument);
}

void Write_Entry(std::string& out, const Annotation_Position& position, const Annotation_Body& body) {
  switch (position.kind & 0xFF) {
    case kAnnotationNote: {
      std::string text = Note_Text(body);
      // The closing CR makes the number of CRs equal the number of lines in the header. "a\rb"
      // becomes "a\rb\r", is announced as 2 lines and written as "a\r\nb\r\n"; an empty note is
      // written as 1 blank line.
      if (text.empty() || text.back() != '\r') text += '\r';
      Append_Line(out, Header(position, "NOTE", std::to_string(std::count(text.begin(), text.end(), '\r'))));
      for (char c : text) {
        out += c;
        if (c == '\r') out += '\n';
      }
      break;
    }
    case kAnnotationGraphic:
      Append_Line(out, Header(position, "GRAPHIC",
                              Relative_Annotation_Path(Short_Field(body.argument, sizeof body.argument))));
      break;
    case kAnnotationDda:
      Append_Line(out, Header(position, "DDA", Short_Field(body.dda.text, sizeof body.dda.text)));
      Append_Line(out, "    " + Relative_Annotation_Path(Short_Field(body.dda.path, sizeof body.dda.path)));
      Append_Line(out, "    " + Short_Field(body.dda.third, sizeof body.dda.third));
      break;
    case kAnnotationQuery:
      Append_Line(out, Header(position, "QUERY", Short_Field(body.argument, sizeof body.argument)));
      break;
    case kAnnotationHyper:
      Append_Line(out, Header(position, "HYPER", Short_Field(body.argument, sizeof body.argument)));
      break;
    default:
      // Deleted entries and unlisted kinds add nothing, not even the closing blank line;
      // Save_Annotation_File relies on this to see that no entry is left.
      return;
  }
  const std::string icon = Short_Field(body.icon, sizeof body.icon);
  // The icon line must come after its entry's text, because loading gives it to the entry read
  // last.
  if (!icon.empty()) Append_Line(out, "Icon " + icon);
  Append_Line(out, "");
}

// Leaves base_name, graphic_name and reading as they are: Load_Annotation_File still needs the
// name after calling this through Init_Annotation_Store.
void Free_Annotation_Store(Annotation_Store& store) {
  store.exists = false;
  store.changed = false;
  store.positions.clear();
  store.bodies.clear();
  store.note_pages.clear();
}

}  // namespace

void Install_Graphic_Type_Settings() {
  Neighbours().Reset_External_Graphic_Types = [] { Reset_External_Graphic_Types(); };
  Neighbours().Add_External_Graphic_Type = [](const std::string& extension) { Add_External_Graphic_Type(extension); };
}

Annotation_Store& Current_Annotations() { return Document_Part<AnnotationPart>().store; }

void Init_Annotation_Store() {
  Annotation_Store& store = Current_Annotations();
  Free_Annotation_Store(store);
  store.exists = true;
}

// A position and its body share one index in the two vectors, so both are added or neither. The
// changed flag is not touched; unless a caller sets it, saving skips the write.
bool Add_Annotation_Entry(const Annotation_Position& position, const Annotation_Body& body) {
  Annotation_Store& store = Current_Annotations();
  if (store.positions.size() >= kMaxAnnotations) return false;
  store.positions.push_back(position);
  store.bodies.push_back(body);
  return true;
}

void Load_Document_Annotations() {
  const std::string name = Record_Name(Document_Record());
  if (!name.empty()) Load_Document_Annotations_Of(name);
}

void Load_Document_Annotations_Of(const std::string& document_name) {
  Annotation_Store& store = Current_Annotations();
  Free_Annotation_Store(store);
  store.reading = false;
  store.graphic_name.clear();
  const std::string annotation_file = Annotation_File_Name(document_name);
  // Cuts off the four characters of ".ANN": "C:\DOCS\A.ANN" becomes "C:\DOCS\A". A name shorter
  // than that gives an empty base.
  store.base_name = annotation_file.substr(0, annotation_file.size() >= 4 ? annotation_file.size() - 4 : 0);
  for (const std::string& extension : Graphic_Types()) {
    const std::string candidate = store.base_name + "." + extension;
    if (File_Exists(candidate)) {
      // The first extension with a file wins, so built-in types go before added ones when several
      // files exist.
      store.graphic_name = candidate;
      break;
    }
  }
  if (File_Exists(Annotation_File(store))) Load_Annotation_File();
}

void Load_Annotation_File() {
  Annotation_Store& store = Current_Annotations();
  // Both early returns below leave this set, and Save_Annotation_File then refuses to write a
  // changed store.
  store.reading = true;
  std::string bytes;
  if (!Read_File_Contents(Annotation_File(store), bytes)) return;
  Line_Reader reader(bytes);
  // A file of another kind is left alone: no annotations, and no save over it.
  if (reader.Next_Line() != kAnnotationFileTitle) return;
  // Comes after the title check, so exists stays false for a file that was not accepted.
  Init_Annotation_Store();
  const std::string file_name = Annotation_File(store);
  while (!reader.At_End()) {
    const std::string line = Trim_Blanks(reader.Next_Line());
    if (line.empty()) continue;
    if (Upper_Case_String(line.substr(0, 5)) == "ICON ") {
      // An icon line before the first entry has nothing to belong to and is skipped.
      if (!store.bodies.empty())
        Set_Short_Field(store.bodies.back().icon, sizeof store.bodies.back().icon,
                        Trim_Blanks(line.substr(4)).substr(0, 127));
      continue;
    }
    if (!Read_Entry(line, reader, file_name)) break;
  }
  store.reading = false;
  Set_Abort_Flag(0);
}

void Save_Annotation_File() {
  Annotation_Store& store = Current_Annotations();
  if (store.changed) {
    const std::string file_name = Annotation_File(store);
    if (store.reading) {
      Report("Cannot save to file " + file_name);
      return;
    }
    Ensure_Directory_Path(Annotation_Folder());
    // Written ahead of the file itself, so an attempt that fails below is audited too.
    if (Settings().audit.annotates) Write_Audit("ANNOTATE\",\"" + file_name + "\"");
    std::string out;
    Append_Line(out, kAnnotationFileTitle);
    // The length with the title alone; if the entries add nothing to it, there is nothing to keep
    // and the file is removed.
    const std::size_t header = out.size();
    for (std::size_t n = 0; n < store.positions.size(); ++n) Write_Entry(out, store.positions[n], store.bodies[n]);
    if (out.size() == header) {
      // A missing file is no error here: the entries may have been added and deleted without ever
      // being saved.
      if (File_Exists(file_name) && !Remove_Own_File(Host_Path(file_name))) {
        Report("Cannot save file " + file_name);
        return;
      }
    } else if (!Replace_File_Contents(file_name, out)) {
      // The store stays, so the edits can be written again.
      Report("Cannot open file " + file_name);
      return;
    }
  }
  Free_Annotation_Store(store);
  store.base_name.clear();
  Set_Abort_Flag(0);
}

// Positions count from 1; one outside 1 to 32,768 is ignored. The body's page numbers index the
// store directly, so a body from the host must pass Check_Note_Body first.
void Set_Note_Char(Annotation_Body& body, int n, char c) {
  if (n < 1 || n > kMaxNoteLength) return;
  Annotation_Store& store = Current_Annotations();
  Annotation_Note& note = body.note;
  // Character 2048 is the last of page 1; 2049 gives page 2, offset 0.
  const int page = (n - 1) / kNotePageSize + 1;
  while (note.page_count < page) {
    // New pages are zero-filled, so positions jumped over read as NUL. The number stored is the
    // vector's size after the push, which makes it count from 1.
    store.note_pages.push_back(Note_Page{});
    note.pages[note.page_count++] = static_cast<std::uint16_t>(store.note_pages.size());
  }
  // The length only grows here; Set_Note_Text sets it to 0 before writing a new text.
  if (n > note.length) note.length = static_cast<std::uint16_t>(n);
  store.note_pages[note.pages[page - 1] - 1][(n - 1) % kNotePageSize] = c;
}

char Get_Note_Char(const Annotation_Body& body, int n) {
  const Annotation_Store& store = Current_Annotations();
  const int page = (n - 1) / kNotePageSize + 1;
  // Gives NUL for a position past the length or past the pages owned, so a reader cannot tell this
  // from a stored NUL.
  if (n < 1 || n > body.note.length || page > body.note.page_count) return '\0';
  const std::uint16_t stored = body.note.pages[page - 1];
  if (stored < 1 || stored > store.note_pages.size()) return '\0';
  return store.note_pages[stored - 1][(n - 1) % kNotePageSize];
}

std::string Note_Text(const Annotation_Body& body) {
  std::string text;
  text.reserve(body.note.length);
  for (int n = 1; n <= body.note.length; ++n) text += Get_Note_Char(body, n);
  return text;
}

void Set_Note_Text(Annotation_Body& body, std::string_view text) {
  // The page count stays, so a new text reuses the pages the note already owns. Old characters
  // beyond a shorter text remain in them but lie past the length.
  body.note.length = 0;
  // A note longer than its 16 pages is cut there.
  const std::size_t length = std::min<std::size_t>(text.size(), kMaxNoteLength);
  for (std::size_t n = 0; n < length; ++n) Set_Note_Char(body, static_cast<int>(n + 1), text[n]);
}

// Counts CRs, so a last line without one is left out: "a\rb" gives 1.
int Count_Note_Lines(const Annotation_Body& body) {
  const std::string text = Note_Text(body);
  return static_cast<int>(std::count(text.begin(), text.end(), '\r'));
}

bool Check_Note_Body(const Annotation_Body& body) {
  const Annotation_Note& note = body.note;
  const std::size_t pages = Current_Annotations().note_pages.size();
  // Must be tested first: the page count bounds the loop over the page array below and sets the
  // longest valid length, such as 4,096 for 2 pages.
  if (note.page_count > kNotePages) {
    Raise_Error(kErrorDetailOnly, "Invalid note page count " + std::to_string(note.page_count));
    return false;
  }
  if (note.length > note.page_count * kNotePageSize) {
    Raise_Error(kErrorDetailOnly, "Invalid note length " + std::to_string(note.length));
    return false;
  }
  for (int k = 0; k < note.page_count; ++k) {
    if (note.pages[k] < 1 || note.pages[k] > pages) {
      Raise_Error(kErrorDetailOnly, "Invalid note page " + std::to_string(note.pages[k]));
      return false;
    }
  }
  return true;
}

std::string Annotation_Folder() {
  const std::string& base = Current_Annotations().base_name;
  const std::size_t slash = base.rfind('\\');
  // The backslash is kept, so a name can be appended directly; with none in the base, the folder
  // is empty and names stay as they are.
  return slash == std::string::npos ? std::string() : base.substr(0, slash + 1);
}

std::string Make_Annotation_Path(const std::string& name) {
  // A colon or backslash as second character, as in "C:\X" or "\\SRV\X", marks a name that is not
  // joined to the folder.
  if (name.size() >= 2 && (name[1] == ':' || name[1] == '\\')) return name;
  return Annotation_Folder() + name;
}

std::string Relative_Annotation_Path(const std::string& path) {
  const std::string upper = Upper_Case_String(path);
  const std::string folder = Upper_Case_String(Annotation_Folder());
  // Both sides are in upper case, so the folder matches in either case and the result is upper
  // case too. With folder "C:\DOCS\", "c:\docs\p.tif" gives "P.TIF", which Make_Annotation_Path
  // joins again; a path elsewhere stays whole.
  if (!folder.empty() && upper.rfind(folder, 0) == 0) return upper.substr(folder.size()).substr(0, 99);
  return upper;
}

void Reset_External_Graphic_Types() { State().Part<GraphicTypesState>() = GraphicTypesState{}; }

void Add_External_Graphic_Type(const std::string& extension) {
  std::vector<std::string>& types = State().Part<GraphicTypesState>().types;
  // Beyond 32 types an extension is silently dropped, which leaves room for 16 added ones. Each is
  // cut to three characters, so "jpeg" is stored as "JPE".
  if (types.size() < kMaxGraphicTypes) types.push_back(Upper_Case_String(extension.substr(0, 3)));
}

const std::vector<std::string>& Graphic_Types() { return State().Part<GraphicTypesState>().types; }

}  // namespace brev::engine
