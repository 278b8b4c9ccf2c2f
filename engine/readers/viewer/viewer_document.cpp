// One WYSIWYG document: its viewer window, the text the viewer sends, the
// reader over it and the hits shown in it.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>

#include "docviewer/viewer_interface.h"
#include "engine/frame/document_formats.h"
#include "engine/frame/errors.h"
#include "engine/frame/files.h"
#include "engine/frame/index_configuration.h"
#include "engine/frame/registry_values.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/document_slots.h"
#include "engine/readers/frame/format_tables.h"
#include "engine/readers/frame/token_reader.h"
#include "engine/readers/viewer/document_viewer.h"
#include "winmsg/window_classes.h"

namespace brev::engine {
namespace {

namespace dv = docviewer;

constexpr char kSettingsKey[] = "Nerreth\\Tarq\\6.0\\WYSIWYG";
constexpr char kNoTextAccess[] = "Text access feature not available";
constexpr int kFirstTextRounds = 200000;
constexpr auto kFirstTextWait = std::chrono::milliseconds(1500);
constexpr int kHighlightTokenLength = 80;

// Until a list is installed both functions are empty, and calling an empty std::function throws;
// callers therefore test `current` before they use it.
Viewer_Hit_List& Hit_List() {
  static Viewer_Hit_List hits;
  return hits;
}

// Open viewer windows and their documents (for the redirector's messages).
std::map<std::int32_t, std::weak_ptr<ViewerDocument>>& Viewer_Windows() {
  // Weak pointers, so the table does not keep a document alive: the reader state owns it, and an
  // entry whose document is gone yields nullptr.
  static std::map<std::int32_t, std::weak_ptr<ViewerDocument>> windows;
  return windows;
}

std::uint8_t Map_Viewer_Byte(std::uint8_t byte) {
  // The two break marks are tested before the range check, so a mark would keep its meaning even
  // if its value were 7 or less.
  if (byte == dv::kChunkLineEnd) return rc::kLine;
  if (byte == dv::kChunkParagraphEnd) return rc::kParagraph;
  return byte <= 7 ? rc::kNothing : byte;
}

// "&HFF00&": the hexadecimal digits between "&H" and the last "&".
std::int32_t Highlight_Colour() {
  // "&HFF00&" has its digits between positions 2 and 6, giving FF00 = 65,280. A value without the
  // closing "&", such as "&HFF", finds the first "&" as the last one and falls back to 255, as
  // does anything empty or not hexadecimal. Eight digits at most keep the conversion from
  // overflowing.
  char buffer[64] = {};
  Get_User_Registry_Value("QUERY", "HiLite", "&HFF&", sizeof buffer, buffer);
  const std::string text(buffer);
  const std::size_t start = text.find("&H");
  const std::size_t end = text.rfind('&');
  if (start == std::string::npos || end == std::string::npos || end <= start + 2) return 255;
  const std::string digits = text.substr(start + 2, end - start - 2);
  if (digits.size() > 8 || digits.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) return 255;
  return static_cast<std::int32_t>(std::stoul(digits, nullptr, 16));
}

// The highlight scan's reader: the buffer's bytes, then the end.
void Viewer_Highlight_Reader(ReaderState& r) {
  ViewerDocument& d = *r.viewer;
  if (d.position > d.limit) {
    r.current = rc::kEnd;
    // A word's end is taken as position - 2, the offset of the character after it. With "alpha
    // beta" the limit is 10 and position becomes 12, so "beta" ends at 10 and is 10 - 6 = 4 long.
    // Repeated reads at the end leave the position where it is.
    d.position = d.limit + 2;  // the offset arithmetic sees one byte past the end, as after a read
    return;
  }
  r.current = Map_Viewer_Byte(d.buffer[static_cast<std::size_t>(d.position - 1)]);
  ++d.position;
}

void Show_Chunk_Overlap(const ViewerDocument& d, std::int32_t length) {
  Show_Message("Internal Error: HrWpInit-07");
  Show_Message("Size=" + std::to_string(length) + " WBS=" + std::to_string(d.limit) +
               " WTI=" + std::to_string(d.position) + " WTS=" + std::to_string(d.total));
}

std::intptr_t Send(std::int32_t window, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) {
  return winmsg::SendMessage(window, message, wparam, lparam);
}

std::int32_t Inner_Window_Of(std::int32_t viewer_window) {
  // The viewer writes the handle through the pointer while the message is being sent; 0 stays when
  // it has none to give.
  std::int32_t inner = 0;
  Send(viewer_window, dv::kViewerCommand, dv::kCommandInnerWindow, reinterpret_cast<std::intptr_t>(&inner));
  return inner;
}

// The slot whose viewer answers with this inner window.
void Switch_To_Slot_Of_Inner_Window(std::int32_t inner) {
  // Slots count from 1. Each open slot's viewer is asked in turn, and without a match the current
  // slot stays as it is.
  for (int slot = 1; slot <= kDocumentSlots; ++slot) {
    const std::int32_t viewer = Document_Slots().windows[static_cast<std::size_t>(slot)];
    if (viewer != 0 && Is_Document_Slot_Open(slot) && Inner_Window_Of(viewer) == inner) {
      Switch_Document_Slot(slot);
      return;
    }
  }
}

void Viewer_Notify_Callback(const char* text) {
  // The callback gets a text and no window, so the current document is taken to be the one meant.
  const std::shared_ptr<ViewerDocument> document = Reader().viewer;
  if (!document || document->window == 0) return;
  const std::int32_t inner = Inner_Window_Of(document->window);
  const std::int32_t host = inner != 0 ? winmsg::GetParent(inner) : 0;
  if (host == 0) return;
  // At most 4,096 bytes are looked at for the terminator, and a null text becomes empty data.
  const std::string_view data = text != nullptr ? std::string_view(text, strnlen(text, 4096)) : std::string_view();
  winmsg::SendMessageData(host, 2025, 1, reinterpret_cast<std::intptr_t>(text), data);
}

void Subclass_Inner_Window(ViewerDocument& d) {
  d.inner_window = Inner_Window_Of(d.window);
  if (d.inner_window == 0) return;
  // The new procedure must exist before SubclassWindow can return the old one, so both share this
  // cell and it is filled afterwards. The document's previous_proc shares it too.
  auto previous = std::make_shared<winmsg::WindowProc>();
  *previous = winmsg::SubclassWindow(d.inner_window, [previous](const winmsg::Message& m) -> std::intptr_t {
    if (m.msg == winmsg::WM_KEYDOWN || m.msg == winmsg::WM_RBUTTONDOWN || m.msg == winmsg::WM_RBUTTONUP) {
      // Posted and not sent, so the host acts on it later, while the viewer's own procedure still
      // gets the message now.
      if (const std::int32_t parent = winmsg::GetParent(m.hwnd)) winmsg::PostMessage(parent, m.msg, m.wParam, m.lParam);
    }
    // Makes this window's document current when the current reader has no subclassed viewer, so
    // that what the viewer triggers next finds the right one. Here previous_proc serves as the
    // mark of a subclassed viewer.
    if (!Reader().viewer || !Reader().viewer->previous_proc) Switch_To_Slot_Of_Inner_Window(m.hwnd);
    try {
      // An exception must not travel through the window procedure into its caller; the message is
      // then answered with 0.
      return winmsg::CallWindowProc(*previous, m);
    } catch (...) {
      return 0;
    }
  });
  d.previous_proc = std::make_shared<std::function<std::intptr_t(std::int32_t, std::uint32_t, std::intptr_t, std::intptr_t)>>(
      [previous](std::int32_t hwnd, std::uint32_t msg, std::intptr_t w, std::intptr_t l) {
        return winmsg::CallWindowProc(*previous, winmsg::Message{hwnd, msg, w, l, {}});
      });
}

// Pumps this thread's messages until the first text arrived, for at most
// 200,000 rounds or 1.5 seconds.
void Wait_For_First_Text(const ViewerDocument& d) {
  const auto deadline = std::chrono::steady_clock::now() + kFirstTextWait;
  // Completion and a refused chunk set `received` as well, so the wait also ends for a document
  // that has no text. The deadline is checked after pumping, so messages are served at least once.
  for (int round = 0; round < kFirstTextRounds && !d.received; ++round) {
    winmsg::ProcessPending();
    if (std::chrono::steady_clock::now() >= deadline) break;
  }
}

std::int16_t Fail_Open(ViewerDocument& d) {
  if (d.window != 0) winmsg::DestroyWindow(d.window);
  // The entry is found by its handle, so the erase has to come before the handle is cleared.
  Viewer_Windows().erase(d.window);
  d.window = 0;
  return open_result::kCannotOpen;
}

}  // namespace

void Install_Viewer_Hit_List(Viewer_Hit_List hits) { Hit_List() = std::move(hits); }

ViewerFlags& Viewer_Flags() {
  static ViewerFlags flags;
  return flags;
}

std::shared_ptr<ViewerDocument> Find_Viewer_Document(std::int32_t window) {
  auto it = Viewer_Windows().find(window);
  return it != Viewer_Windows().end() ? it->second.lock() : nullptr;
}

void Switch_To_Viewer_Slot(std::int32_t window) {
  if (const int slot = Find_Slot_By_Viewer_Window(window); slot != 0 && slot != Document_Slots().current)
    Switch_Document_Slot(slot);
}

std::int16_t Open_Viewer_Document(ReaderState& r, const std::string& given) {
  r.io_result = 0;
  // Browsing opened the file already, to test it against the index first.
  if (!r.viewer_reopen) {
    if (const std::int16_t opened = Open_Document_File(r, given); opened != open_result::kOpened) return opened;
  }
  if (!r.file || !r.file->file.is_open()) return open_result::kCannotOpen;
  std::int32_t stamp = 0;
  Get_File_Time(*r.file, stamp);
  r.position.tertiary = stamp;
  r.opened_file_time = stamp;
  // Sizes above the 32-bit range are cut to its maximum instead of wrapping to a negative number.
  r.document_size = static_cast<std::int32_t>(std::min<std::int64_t>(Record_File_Size(*r.file), INT32_MAX));
  auto document = std::make_shared<ViewerDocument>();
  ViewerDocument& d = *document;
  d.indexing_run = r.indexing_run;
  d.buffer.assign(kViewerBufferSize, 0);
  // An indexing run reads straight through and takes no copy, whatever the flags say.
  d.keep_copy = !r.indexing_run && (Viewer_Flags().full_copy || Viewer_Flags().text_mode);
  // Attached before the viewer loads, so after a failure from here on the reader still holds the
  // document until it is closed.
  r.viewer = document;
  if (!Load_Viewer()) return open_result::kCannotOpen;

  dv::Creation_Record record;
  record.settings_key = kSettingsKey;
  d.window = winmsg::CreateWindow(dv::kViewerClassName, "", Viewer_Redirector_Window(), &record);
  if (d.window == 0) {
    Report_Viewer_Failure();
    return open_result::kCannotOpen;
  }
  // Entered before the first command goes out, so that messages from this window can be matched to
  // the document.
  Viewer_Windows()[d.window] = document;
  // The file name, indexed as paragraph 1, is not in the viewer's text.
  if (Index_Configuration_In_Force().file_name_indexing && Hit_List().current) {
    for (std::optional<std::pair<std::uint16_t, std::uint16_t>> hit = Hit_List().current(); hit && hit->first == 1;) {
      Hit_List().step();
      const auto next = Hit_List().current();
      // A list that stays on its last hit would loop here for good, so a step that changes nothing
      // ends the skipping. This relies on neighbouring hits being different.
      if (next == hit) break;
      hit = next;
    }
  }
  Send(d.window, dv::kViewerCommand, dv::kCommandInitialise, 0);
  dv::Text_Access access;
  access.highlight_colour = Highlight_Colour();
  if (Send(d.window, dv::kTextAccess, d.indexing_run && !d.keep_copy ? 1 : 0, reinterpret_cast<std::intptr_t>(&access)) ==
      0) {
    Show_Message(kNoTextAccess);
    return Fail_Open(d);
  }
  // Reset before the open command, because text may arrive from then on and a later reset would
  // throw it away.
  d.complete = false;
  d.position = 1;
  d.limit = 0;
  d.total = 0;
  d.hit_offsets.clear();
  // The block below holds a bare pointer into this string, which therefore has to live until the
  // open command has returned.
  std::string name = r.document_name;
  if (Format_Allowed(format::kAmiPro) || Format_Allowed(format::kWordPro)) name = Expand_File_Name(name);
  dv::Open_Block block;
  block.document_name = name.c_str();
  std::intptr_t opened = 0;
  try {
    opened = Send(d.window, dv::kViewerCommand, dv::kCommandOpen, reinterpret_cast<std::intptr_t>(&block));
  } catch (...) {
    opened = 0;
  }
  if (opened == 0) return Fail_Open(d);
  Subclass_Inner_Window(d);
  // Browsing returns at once and gets its text later, as messages are served.
  if (d.indexing_run) Wait_For_First_Text(d);
  Send(d.window, dv::kRegisterNotify, dv::kNotifyCallbackCode, reinterpret_cast<std::intptr_t>(&Viewer_Notify_Callback));
  return open_result::kOpened;
}

void Receive_Viewer_Text(ViewerDocument& d, const std::uint8_t* bytes, std::int32_t offset, std::int32_t length,
                         bool chunk_given) {
  // Set ahead of every early return, since Wait_For_First_Text watches it.
  d.received = true;
  d.hit_shown = false;
  if (!chunk_given) {
    d.complete = true;
    return;
  }
  // Sending a highlight can bring another chunk in before this one is finished. Taking it would
  // move the buffer under the running scan, so it is reported and dropped, and the total stays
  // unchanged.
  if (d.in_chunk) {
    Show_Chunk_Overlap(d, length);
    return;
  }
  d.in_chunk = true;
  // A null pointer or a negative length counts as an empty chunk.
  length = bytes != nullptr ? std::max(length, 0) : 0;
  if (d.keep_copy) {
    // The total has to equal the size of the copy, because the reader checks an offset against the
    // total before it indexes the copy. The buffer stays empty in this mode, and no hits are
    // searched for.
    d.total += length;
    d.copy.insert(d.copy.end(), bytes, bytes + length);
    d.limit = 0;
    d.position = 1;
    d.in_chunk = false;
    return;
  }
  if (d.limit >= d.position) {
    const std::int32_t unread = d.limit - d.position + 1;
    std::memmove(d.buffer.data(), d.buffer.data() + d.position - 1, static_cast<std::size_t>(unread));
    // The buffer now begins with the unread bytes, so its offset is theirs and not the new
    // chunk's. With limit 100, position 91 and offset 0, ten bytes move to the front and the
    // offset becomes 90.
    offset = d.buffer_offset + d.position - 1;
    d.limit = unread;
  } else {
    d.limit = 0;
  }
  // An overrun is cut to what the buffer holds; the rest is not read.
  const std::int32_t taken = std::min(length, kViewerBufferSize - d.limit);
  // Counts the bytes kept, not those offered.
  d.total += taken;
  d.buffer_offset = offset;
  std::memcpy(d.buffer.data() + d.limit, bytes, static_cast<std::size_t>(taken));
  d.limit += taken;
  d.position = 1;
  if (!d.indexing_run) {
    // When browsing without a copy, the text serves the highlighting alone: it is scanned, or
    // dropped when no hit is left, and the buffer ends up empty either way.
    if (Hit_List().current && Hit_List().current()) {
      Highlight_Viewer_Hits(d);
    } else {
      d.limit = 0;
    }
  }
  d.in_chunk = false;
}

void Highlight_Viewer_Hits(ViewerDocument& d) {
  ReaderState& scan = d.highlight;
  // The paragraph and word counts run on from chunk to chunk, so they are set once per document.
  // Text starts at paragraph 2 when the file name takes up paragraph 1.
  if (!d.highlight_started) {
    d.highlight_started = true;
    scan = ReaderState();
    scan.format = format::kWysiwyg;
    scan.paragraph = Index_Configuration_In_Force().file_name_indexing ? 2 : 1;
    scan.word = 0;
  }
  // The scan reads through a reader state of its own that points back here.
  scan.viewer = std::shared_ptr<ViewerDocument>(std::shared_ptr<ViewerDocument>(), &d);
  scan.reader = Viewer_Highlight_Reader;
  d.position = 1;
  // The token reader works from a character already read. This leaves position at 2, so the first
  // start below is buffer_offset + 2 - 2, the chunk's first byte.
  Read_Reader_Character(scan);
  std::string text;
  for (;;) {
    const std::int32_t start = d.buffer_offset + d.position - 2;
    const int kind = Read_Next_Token(scan, text, kHighlightTokenLength);
    if (kind == token::kEnd) break;
    if (kind != token::kWord) continue;
    const std::optional<std::pair<std::uint16_t, std::uint16_t>> hit = Hit_List().current();
    // A hit that does not match stays pending, so one that lies in a later chunk is found when
    // that chunk arrives.
    if (!hit || hit->first != scan.paragraph || hit->second != scan.word) continue;
    const std::int32_t end = d.buffer_offset + d.position - 2;
    Send(d.window, dv::kHighlight, end - start, start);
    // Hits beyond the 4,000 recorded are still highlighted; their offsets are just not kept.
    if (static_cast<int>(d.hit_offsets.size()) < kViewerHitOffsetsMax) d.hit_offsets.push_back(start);
    d.hit_shown = true;
    Hit_List().step();
  }
  scan.viewer.reset();
  d.limit = 0;
  d.position = 1;
}

void Wait_For_Viewer_Text(ViewerDocument& d, std::int32_t offset) {
  while (d.total < offset && !d.complete) {
    const std::int32_t before = d.total;
    Send(d.window, dv::kDeliverText, 0, 0);
    // A request that brings nothing is taken as the end of the text, which keeps this loop finite.
    if (d.total == before) d.complete = true;
  }
}

void Viewer_Buffer_Reader(ReaderState& r) {
  if (!r.viewer) {
    r.current = rc::kEnd;
    return;
  }
  ViewerDocument& d = *r.viewer;
  if (d.keep_copy) {
    if (d.complete && r.position.offset >= d.total) {
      r.current = rc::kEnd;
      return;
    }
    // The offset is the number of bytes read so far: at 100 the next byte is number 101, at index
    // 100 of the copy. It moves on only when that byte is there, so a read at the end leaves it
    // alone.
    const std::int32_t next = r.position.offset + 1;
    if (d.total < next) Wait_For_Viewer_Text(d, next);
    if (d.total < next) {
      r.current = rc::kEnd;
      return;
    }
    r.position.offset = next;
    r.current = Map_Viewer_Byte(d.copy[static_cast<std::size_t>(next - 1)]);
    return;
  }
  if (d.position > d.limit) {
    if (!d.indexing_run) {
      r.current = rc::kPlain;  // nothing arrived yet
      return;
    }
    // Emptied before asking, so the arriving chunk is stored from the front. If the buffer is
    // still empty afterwards, the text has ended.
    d.position = 1;
    d.limit = 0;
    Send(d.window, dv::kDeliverText, 0, 0);
    if (d.position > d.limit) {
      r.current = rc::kEnd;
      return;
    }
  }
  // Taken before position moves on: with buffer_offset 50,000 and position 1 it becomes 50,001,
  // the number of bytes read including this one, as in the copy branch.
  r.position.offset = d.position + d.buffer_offset;
  r.position.secondary = static_cast<std::uint32_t>(d.buffer_offset);
  r.current = Map_Viewer_Byte(d.buffer[static_cast<std::size_t>(d.position - 1)]);
  ++d.position;
}

void Close_Viewer_Document(ReaderState& r) {
  // Moving the pointer out makes a second close do nothing.
  const std::shared_ptr<ViewerDocument> document = std::move(r.viewer);
  if (!document) return;
  if (document->window != 0) {
    // Leaves the table before the window is destroyed, so a message sent during the destruction no
    // longer finds the document.
    Viewer_Windows().erase(document->window);
    winmsg::DestroyWindow(document->window);
  }
  // Others may still share the document, so it is emptied by hand; the zero handle tells
  // Viewer_Notify_Callback that the viewer is gone.
  document->window = 0;
  document->previous_proc.reset();
  document->buffer = {};
  document->copy = {};
  document->hit_offsets = {};
}

ReaderFormat Viewer_Reader_Format() {
  ReaderFormat viewer;
  viewer.reader = Viewer_Buffer_Reader;
  viewer.open = [](ReaderState& r) { return Open_Viewer_Document(r, r.document_name); };
  viewer.seek = [](ReaderState& r) -> std::optional<std::int32_t> {
    // Only the copy can be read from a chosen offset, so only then is the text up to that offset
    // fetched first.
    if (r.viewer && r.viewer->keep_copy) Wait_For_Viewer_Text(*r.viewer, r.position.offset);
    return 0;
  };
  viewer.close = Close_Viewer_Document;
  return viewer;
}

}  // namespace brev::engine
