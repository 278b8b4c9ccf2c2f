// The document viewer's window messages and the records they point to, as
// the viewer library (libkvvapi.so) and the program that drives it share
// them. Every address travels as a pointer-wide field; records are packed.
//
// The program makes a window of class "kvVAPI" inside a window of its own
// (the redirector) with a Creation_Record, prepares it with the commands
// below and opens a document; the viewer sends the document's text to the
// redirector as Text_Chunk messages, either of its own accord (it posts
// itself the next chunk) or chunk by chunk on kDeliverText. Messages the
// viewer sends to the redirector carry the sending viewer window's handle as
// their data (4 bytes), so that the program knows which document they are for.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brev::docviewer {

inline constexpr char kViewerClassName[] = "kvVAPI";

// Program -> viewer window.
inline constexpr std::uint32_t kViewerCommand = 5024;  // wParam: a command below
inline constexpr std::intptr_t kCommandOpen = 1;          // lParam: Open_Block; non-zero = opened
inline constexpr std::intptr_t kCommandInnerWindow = 3;   // lParam: int32 that receives the inner window
inline constexpr std::intptr_t kCommandInitialise = 4;
inline constexpr std::uint32_t kTextAccess = 5224;      // wParam 1: chunks on request only; lParam: Text_Access
inline constexpr std::uint32_t kHighlight = 5225;       // wParam: length; lParam: 0-based text offset
inline constexpr std::uint32_t kDeliverText = 5232;     // send the next chunk now; non-zero when one went
inline constexpr std::uint32_t kRegisterNotify = 5028;  // wParam 10; lParam: a Notify_Callback
inline constexpr std::intptr_t kNotifyCallbackCode = 10;
inline constexpr std::uint32_t kGoToEnd = 5027;         // wParam 2
inline constexpr std::uint32_t kPosition = 5226;        // wParam 0 get, 1 set; lParam: Position_Record
inline constexpr std::uint32_t kPageOfPosition = 5227;  // lParam: a text offset; answer: its page, -1 none
inline constexpr std::uint32_t kSelectRange = 5228;     // wParam 1; lParam: Range_Record

// Viewer -> redirector.
inline constexpr std::uint32_t kDisplayOptions = 5151;  // wParam 1; lParam: Display_Options to fill
inline constexpr std::uint32_t kViewerStatus = 5124;    // wParam 4, or 10 with a NUL-terminated text in lParam
inline constexpr std::uint32_t kViewerActivated = 4186;
inline constexpr std::uint32_t kTextChunk = 5324;       // lParam: Text_Chunk, 0 when the text is complete
inline constexpr std::uint32_t kViewerCleared = 5325;
inline constexpr std::uint32_t kViewerForwardFirst = 5326;
inline constexpr std::uint32_t kViewerForwardLast = 5328;

// Bytes of the text in chunks: 1 ends a paragraph, 2 a line; 3 to 7 mean
// nothing; all others are text.
inline constexpr std::uint8_t kChunkParagraphEnd = 1;
inline constexpr std::uint8_t kChunkLineEnd = 2;

struct [[gnu::packed]] Creation_Record {
  std::int32_t kind = 2;
  const char* settings_key = nullptr;  // the program's registry key for the viewer
  std::int32_t reserved1 = 0;
  std::int32_t flags = -1;
  std::uint8_t reserved2[100] = {};
};
static_assert(sizeof(Creation_Record) == 120 && offsetof(Creation_Record, settings_key) == 4 &&
              offsetof(Creation_Record, flags) == 16);

struct [[gnu::packed]] Open_Block {
  const char* document_name = nullptr;  // NUL-terminated
  std::uint8_t reserved[80] = {};
};
static_assert(sizeof(Open_Block) == 88);

struct [[gnu::packed]] Text_Chunk {
  std::int32_t offset = 0;  // of the first byte in the whole text
  std::int32_t length = 0;
  const std::uint8_t* bytes = nullptr;
};
static_assert(sizeof(Text_Chunk) == 16 && offsetof(Text_Chunk, bytes) == 8);

struct [[gnu::packed]] Text_Access {
  std::int32_t mask = 0xFFFFFF;
  std::int32_t highlight_colour = 0xFF;
};

// The viewer's own position record.
struct [[gnu::packed]] Position_Record {
  std::int32_t offset = 0;  // text offset at the top of the view
  std::int32_t at_end = 0;  // 1 when the view has reached the end of the document
};

struct [[gnu::packed]] Range_Record {
  std::int32_t start = 0;
  std::int32_t length = 0;
  std::int32_t flags = 0;
};

static_assert(sizeof(Text_Access) == 8 && sizeof(Position_Record) == 8 && sizeof(Range_Record) == 12);

struct [[gnu::packed]] Display_Options {
  std::uint8_t reserved1[32] = {};
  std::int32_t field32 = 0;
  std::int32_t outside_runs36 = 0;
  std::int32_t reserved40 = 0;
  std::int32_t outside_runs44 = 0;
  std::uint8_t reserved48[8] = {};
  std::int32_t field56 = 0;
  std::int32_t field60 = 0;
  std::int32_t field64 = 0;
  std::int32_t margins[4] = {};  // twips
  std::int32_t font_size = 0;
  char font_name[33] = {};
  std::uint8_t reserved121[311] = {};
};
static_assert(sizeof(Display_Options) == 432 && offsetof(Display_Options, outside_runs36) == 36 &&
              offsetof(Display_Options, outside_runs44) == 44 && offsetof(Display_Options, field56) == 56 &&
              offsetof(Display_Options, margins) == 68 && offsetof(Display_Options, font_size) == 84 &&
              offsetof(Display_Options, font_name) == 88);

using Notify_Callback = void (*)(const char* text);

// What the viewer would show, for programs and tests that cannot look at
// its display: the highlight colour, and the highlighted ranges as pairs of
// text offset and length (the count; at most `capacity` pairs are written).
using Highlight_Colour_Function = std::int32_t (*)(std::int32_t viewer_window);
using Highlight_Ranges_Function = std::int32_t (*)(std::int32_t viewer_window, std::int32_t* pairs,
                                                   std::int32_t capacity);
inline constexpr char kHighlightColourEntry[] = "kvHighlightColour";
inline constexpr char kHighlightRangesEntry[] = "kvHighlightRanges";

}  // namespace brev::docviewer
