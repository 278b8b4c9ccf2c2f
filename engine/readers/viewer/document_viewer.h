// Documents of the WYSIWYG format (41), read and shown through the outside
// document viewer (KVVAPI.DLL in the engine folder's VIEWER32 subfolder).
//
// The engine makes one hidden redirector window per engine load and, per
// open document, a viewer window inside it. The viewer sends the document's
// text to the redirector in chunks; the engine keeps it in a 65,535-byte
// buffer (and, when browsing asked for it, in a full copy) and reads it as
// the document's character stream. While browsing, the words the find hit
// are told to the viewer, which highlights them.
//
// Invariants: a document's viewer state is reached from its reader state
// and from the table of viewer windows, and lives until its close; the
// buffer's read position runs from 1 to its fill limit + 1; the offsets of
// the highlighted hits ascend in text order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/reader_state.h"

namespace brev::engine {

inline constexpr int kViewerBufferSize = 65535;
inline constexpr int kViewerHitOffsetsMax = 4000;

struct ViewerDocument {
  std::int32_t window = 0;  // the "kvVAPI" window
  bool indexing_run = false;
  std::vector<std::uint8_t> buffer;  // Viewer_Text_Buffer
  std::int32_t position = 1;         // next byte to read, from 1
  std::int32_t limit = 0;            // bytes in the buffer
  std::int32_t buffer_offset = 0;    // text offset of the buffer's first byte
  bool keep_copy = false;
  std::vector<std::uint8_t> copy;  // Viewer_Text_Copy
  std::int32_t total = 0;          // text received so far
  bool complete = false, received = false, hit_shown = false, in_chunk = false;
  std::vector<std::int32_t> hit_offsets;  // Viewer_Hit_Offsets
  std::shared_ptr<std::function<std::intptr_t(std::int32_t, std::uint32_t, std::intptr_t, std::intptr_t)>>
      previous_proc;  // the inner window's own procedure, kept by the subclass
  std::int32_t inner_window = 0;
  std::int32_t last_position = 0;  // the viewer's position as it last reported it
  ReaderState highlight;  // counts paragraphs and words over the chunks while hits are shown
  bool highlight_started = false;
};

// The browsed document's hits as the viewer takes them, in text order: the
// hit at the current hit index (paragraph, word), and the step to the next.
struct Viewer_Hit_List {
  std::function<std::optional<std::pair<std::uint16_t, std::uint16_t>>()> current;
  std::function<void()> step;
};
// Installed by the browsing unit; without it no hits are shown.
void Install_Viewer_Hit_List(Viewer_Hit_List hits);

// The two flags WYSIWYG_Multiplex code 10 sets for the engine load: text
// mode (browsed lines are read through the engine) and the full copy of
// the text (so that lines can be read in any order; text mode implies it).
struct ViewerFlags {
  bool text_mode = false;
  bool full_copy = false;
};
ViewerFlags& Viewer_Flags();

// The open step of format 41: 0, or 1 when the viewer cannot show the document.
std::int16_t Open_Viewer_Document(ReaderState& r, const std::string& name);
void Viewer_Buffer_Reader(ReaderState& r);
void Wait_For_Viewer_Text(ViewerDocument& document, std::int32_t offset);
void Highlight_Viewer_Hits(ViewerDocument& document);
void Close_Viewer_Document(ReaderState& r);
// Unloads the viewer libraries and the redirector window (Close_Instance).
void Close_Viewer();

// Loads the viewer libraries and makes the redirector window once per
// engine load; false (the failure shown once) when KVVAPI.DLL is missing.
bool Load_Viewer();
// Shows that the viewer cannot start, once per engine load.
void Report_Viewer_Failure();
std::int32_t Viewer_Redirector_Window();
// The libraries loaded beside KVVAPI.DLL, by their names.
std::vector<std::string> Loaded_Viewer_Libraries();

// The redirector's procedure. `sender` is the viewer window that sent the
// message when known, else 0 (the current document's).
std::intptr_t Viewer_Redirector_Proc(std::int32_t window, std::uint32_t message, std::intptr_t wparam,
                                     std::intptr_t lparam, std::int32_t sender);

// The viewer document of a viewer window, nullptr when none is open.
std::shared_ptr<ViewerDocument> Find_Viewer_Document(std::int32_t window);
// Makes current the slot that shows the viewer window (nothing when none).
void Switch_To_Viewer_Slot(std::int32_t window);

// A chunk of text arrived for the document (nullptr: the text is complete).
void Receive_Viewer_Text(ViewerDocument& document, const std::uint8_t* bytes, std::int32_t offset,
                         std::int32_t length, bool chunk_given);

// The WYSIWYG format's reader, for its row (engine/frame/document_formats.h).
ReaderFormat Viewer_Reader_Format();

}  // namespace brev::engine
