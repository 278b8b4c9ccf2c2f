// The annotations of the document open in the current slot: notes, graphic
// links, queries, hyperlinks and DDA links, each anchored by two numbers of
// the host, kept in the document's ".ANN" text file and, while the document
// is open, in a store of its slot.
//
// Invariants: at most 850 annotations; a note owns at most 16 pages of 2,048
// characters of the store's note text, numbered from 1; a body handed in by
// the host is used only after its page numbers are checked against the
// store; entries are never removed while loaded (deletion is kind 6,
// honoured when the file is written).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/frame/engine_state.h"

namespace brev::engine {

inline constexpr int kMaxAnnotations = 850;
inline constexpr int kNotePageSize = 2048;
inline constexpr int kNotePages = 16;
inline constexpr int kMaxNoteLength = kNotePageSize * kNotePages;
inline constexpr std::size_t kAnnotationIndexPage = 10200;
inline constexpr const char* kAnnotationFileTitle = "TARQ Document Annotation File";

enum Annotation_Kind : std::uint8_t { kAnnotationNote = 0, kAnnotationGraphic = 1, kAnnotationDda = 2,
                                      kAnnotationQuery = 3, kAnnotationHyper = 4, kAnnotationDeleted = 6 };

struct [[gnu::packed]] Annotation_Position {
  std::int32_t a;
  std::int32_t b;
  std::int32_t kind;  // its low byte
};
struct [[gnu::packed]] Annotation_Note {
  std::uint16_t length;      // characters
  std::uint16_t page_count;  // pages of the store's note text it owns
  std::uint16_t pages[kNotePages];
};
struct [[gnu::packed]] Annotation_Dda {
  std::uint8_t unused;
  std::uint8_t text[128];  // short strings
  std::uint8_t path[128];
  std::uint8_t third[128];
};
struct [[gnu::packed]] Annotation_Body {
  std::uint8_t icon[128];  // short string, empty = no icon
  union {
    Annotation_Note note;
    std::uint8_t argument[256];  // GRAPHIC path, QUERY text, HYPER target: short string
    Annotation_Dda dda;
    std::uint8_t rest[388];
  };
};
struct [[gnu::packed]] Annotation_Item {
  Annotation_Position position;
  Annotation_Body body;
};
static_assert(sizeof(Annotation_Position) == 12);
static_assert(sizeof(Annotation_Note) == 36);
static_assert(sizeof(Annotation_Body) == 516);
static_assert(sizeof(Annotation_Item) == 528);
static_assert(offsetof(Annotation_Item, body) == 12);
static_assert(kMaxAnnotations * sizeof(Annotation_Position) == kAnnotationIndexPage);

using Note_Page = std::array<char, kNotePageSize>;

// The store of the current slot's document (a part of its Document_Context).
struct Annotation_Store {
  bool exists = false;   // created: file read, or an entry set
  bool changed = false;
  bool reading = false;  // the file could not be read as a whole: saving is refused
  std::string base_name;     // annotation file without ".ANN"; empty until looked up
  std::string graphic_name;  // companion graphic file, empty when none
  std::vector<Annotation_Position> positions;
  std::vector<Annotation_Body> bodies;
  std::vector<Note_Page> note_pages;  // page n at n - 1
};

Annotation_Store& Current_Annotations();

// Looks the current document's annotation file and graphic companion up and
// reads the file when it exists; nothing when no document is open here.
void Load_Document_Annotations();
// The same for the document of that catalogue name.
void Load_Document_Annotations_Of(const std::string& document_name);
// Reads base_name + ".ANN" into the store; see the unit for damaged files.
void Load_Annotation_File();
// Writes the file when the annotations changed (all deleted: the file goes),
// then frees the store; the next question reads the file again.
void Save_Annotation_File();
void Init_Annotation_Store();
// False (nothing added) once 850 exist.
bool Add_Annotation_Entry(const Annotation_Position& position, const Annotation_Body& body);

// The note text of a body, over the current store's pages. A note longer
// than 16 pages is cut there.
void Set_Note_Char(Annotation_Body& body, int n, char c);
char Get_Note_Char(const Annotation_Body& body, int n);
int Count_Note_Lines(const Annotation_Body& body);
std::string Note_Text(const Annotation_Body& body);
void Set_Note_Text(Annotation_Body& body, std::string_view text);
// A body from the host names only pages of this store, within its length:
// else error 2000 naming the bad value, and false.
bool Check_Note_Body(const Annotation_Body& body);

std::string Annotation_Folder();  // of the current annotation file, with its "\"
std::string Make_Annotation_Path(const std::string& name);
std::string Relative_Annotation_Path(const std::string& path);

// The graphic extensions looked for beside a document (GRAPHTYPE): the 16
// built in, then up to 32 in all.
void Reset_External_Graphic_Types();
void Add_External_Graphic_Type(const std::string& extension);
const std::vector<std::string>& Graphic_Types();

// Called once at engine start-up. Lets the settings parser fill the external graphic types.
void Install_Graphic_Type_Settings();

}  // namespace brev::engine
