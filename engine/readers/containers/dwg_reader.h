// Drawings of the versions R13 to 2000 (format 55): the texts of their
// TEXT, ATTRIB, ATTDEF and MTEXT entities, found through the drawing's
// object map and written into the memory image. Geometry and every other
// object are not read.
//
// Every offset and size read from the drawing (section locators, the object
// map, object locations and sizes) is checked against the file before it is
// used; a damaged object drops that object only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/readers/formats/file_range.h"
#include "engine/readers/frame/reader_state.h"

namespace brev::engine {

// Kinds of text objects: 1-4 TEXT, ATTRIB, ATTDEF, MTEXT of R13 drawings,
// 5-8 the same of AC1015 drawings, 0 any other object.
namespace dwg_kind {
inline constexpr int kNone = 0;
inline constexpr int kText = 1;
inline constexpr int kAttrib = 2;
inline constexpr int kAttdef = 3;
inline constexpr int kMtext = 4;
inline constexpr int kAc1015 = 4;  // added to the R13 kind
}  // namespace dwg_kind

struct DwgObjectSeeker {
  std::int64_t handle = 0;
  std::int64_t location = 0;
};

struct DwgTextObject {
  int kind = dwg_kind::kNone;
  std::vector<std::string> texts;  // TEXT, MTEXT: text; ATTRIB: value, tag; ATTDEF: value, tag, prompt
};

bool Is_Supported_DWG_Version(const std::string& text);

// Modular numbers of the object map and of object sizes, from `at`; `at`
// moves past them. Reading stops at `end`.
std::int64_t Read_Modular_Char(const std::vector<std::uint8_t>& bytes, std::size_t& at, std::size_t end);
std::int64_t Read_Modular_Short(const std::vector<std::uint8_t>& bytes, std::size_t& at);

// The entries of an object map's bytes.
std::vector<DwgObjectSeeker> Parse_DWG_Object_Map(const std::vector<std::uint8_t>& map);

// Reads one text object of `kind` from its bytes (after the size); false
// when its common data or type do not fit, or a TEXT or MTEXT is empty.
bool Read_DWG_Text_Object(const std::vector<std::uint8_t>& bytes, int kind, DwgTextObject& object);

class DwgDrawing {
 public:
  // Header and object map; false when either is missing or damaged.
  bool Open(const std::string& name);
  const std::string& Version() const { return version_; }
  const std::vector<DwgObjectSeeker>& Objects() const { return objects_; }
  int Get_Object_Kind(std::int64_t location);
  std::vector<DwgTextObject> Collect_Text_Objects();

 private:
  bool Read_Header(std::int64_t& map_offset, std::int64_t& map_size);
  // An object's size (a modular short at its location) and where its bytes
  // start; false when the location lies outside the file.
  bool Read_Object_Size(std::int64_t location, std::int64_t& length, std::int64_t& start);
  bool Read_Object(std::int64_t location, std::vector<std::uint8_t>& bytes);
  FileRange file_;
  std::string version_;
  std::vector<DwgObjectSeeker> objects_;
};

// Render_DWG_Texts: the objects' texts in order, one line each.
void Render_DWG_Texts(const std::vector<DwgTextObject>& objects, MemoryImage& image);

// Read_DWG_Document as format 55's open step.
std::int16_t Read_DWG_Document(ReaderState& r);

}  // namespace brev::engine
