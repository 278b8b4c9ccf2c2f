/*
 * Stands in for the search engine: a table of functions that log their calls and answer from data
 * a test has set. Constructing the double installs the table and destroying it puts the previous
 * one back, and in between the functions reach the double through one file-wide pointer. A find
 * reports the number of documents held, opening one gives a slot worked out from its number, and
 * lines and hits are then looked up through that slot until it is closed. Messages a test has
 * arranged are handed out once, by call name.
 */
#include "engine_double.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "paths/paths.h"
#include "winmsg/winmsg.h"

namespace brev::fulltext::testing {

namespace {

// The table's functions are plain pointers and carry no object, so they need this. It is null
// outside a double's lifetime, and a second double would take it over from the first.
EngineDouble* current = nullptr;

// The block must hold 240 bytes. Zeros mean no message; otherwise the text is padded with blanks
// or cut to 240. The entry is erased once delivered, so a repeated call gets zeros again.
void Leave(const std::string& call, char* block) {
  std::memset(block, 0, 240);
  auto& messages = EngineDouble::Current().messages;
  auto found = messages.find(call);
  if (found == messages.end()) return;
  std::string text = found->second;
  text.resize(240, ' ');
  std::memcpy(block, text.data(), 240);
  messages.erase(found);
}

void Log(const std::string& entry) { EngineDouble::Current().calls.push_back(entry); }

// Both kinds of find come here, and the query plays no part in the result. The records go to the
// window under the message number set earlier through Tarq_Multiplex.
void Find(int32_t window, QRB_Record* summary) {
  EngineDouble& e = EngineDouble::Current();
  e.last_window = window;
  for (const std::string& record : e.host_records)
    winmsg::SendMessage(window, static_cast<uint32_t>(e.window_message), 0,
                        reinterpret_cast<intptr_t>(record.c_str()));
  // The hook runs before the count is taken, so documents it adds or removes show in the result.
  if (e.during_find) e.during_find();
  e.found = static_cast<int32_t>(e.documents.size());
  *summary = QRB_Record{};
  summary->documents = e.found;
}

// Slot 300 leads to index 2, the third document. A slot that is not open gives null, even when its
// number would fit a document.
const DoubleDocument* DocumentOfSlot(int32_t slot) {
  EngineDouble& e = EngineDouble::Current();
  if (std::find(e.open_slots.begin(), e.open_slots.end(), slot) == e.open_slots.end()) return nullptr;
  return &e.documents.at(static_cast<std::size_t>(slot / 100 - 1));
}

// The entries are matched to the table's members by position, so their order must follow the
// declaration of EngineCalls.
const EngineCalls kDouble{
    [](int32_t window, const char* folder, TInstanceInfo*, int16_t* instance, char* block) {
      Log(std::string("Init_Instance ") + folder);
      EngineDouble::Current().last_window = window;
      *instance = 1;
      Leave("Init_Instance", block);
    },
    [](char* block) {
      Log("Close_Instance");
      Leave("Close_Instance", block);
    },
    [](const char* folder, int16_t exclusive, char* block) {
      Log(std::string("Open_Database ") + folder + " " + std::to_string(exclusive));
      Leave("Open_Database", block);
    },
    [](char* block) {
      Log("Close_Database");
      Leave("Close_Database", block);
    },
    [](int16_t code, intptr_t* p1, intptr_t* p2, char* block) {
      Log("Tarq_Multiplex " + std::to_string(code) + " " + std::to_string(*p1) + " " + std::to_string(*p2));
      // With code 4 the first parameter carries the message number that Find uses to send its
      // records.
      if (code == 4) EngineDouble::Current().window_message = static_cast<int32_t>(*p1);
      Leave("Tarq_Multiplex", block);
    },
    [](const char* query, uint8_t flags, int32_t window, QRB_Record* summary, char* block) {
      Log(std::string("Perform_Find ") + query + " " + std::to_string(flags));
      Find(window, summary);
      Leave("Perform_Find", block);
    },
    [](const char* text, int32_t window, QRB_Record* summary, char* block) {
      Log(std::string("Perform_English_Find ") + text);
      Find(window, summary);
      Leave("Perform_English_Find", block);
    },
    [](int32_t key, char* block) {
      Log("Sort_Documents " + std::to_string(key));
      Leave("Sort_Documents", block);
    },
    [](int32_t n, THostDocumentRecord* record, char* block) {
      Log("Get_Document_Record " + std::to_string(n));
      // Blanks fill the record first, so a short name ends in blanks without a terminator, and a
      // number out of range leaves nothing but blanks.
      std::memset(record, ' ', sizeof *record);
      EngineDouble& e = EngineDouble::Current();
      if (n >= 1 && n <= static_cast<int32_t>(e.documents.size())) {
        const DoubleDocument& d = e.documents[static_cast<std::size_t>(n - 1)];
        record->document_number = n;
        std::memcpy(record->name, d.file_name.data(), std::min(d.file_name.size(), sizeof record->name));
        record->word_count = d.words;
        record->hit_count = d.hits;
      }
      Leave("Get_Document_Record", block);
    },
    [](int32_t n, int16_t mode, int32_t* lines, int16_t* format, char* name, char* block) -> int16_t {
      Log("Open_Document " + std::to_string(n) + " " + std::to_string(mode));
      EngineDouble& e = EngineDouble::Current();
      Leave("Open_Document", block);
      if (n < 1 || n > static_cast<int32_t>(e.documents.size())) return -1;
      // The hook runs after the call is logged and before the file is read, so a test can change
      // the file at that moment.
      if (e.before_open) e.before_open();
      const DoubleDocument& d = e.documents[static_cast<std::size_t>(n - 1)];
      std::ifstream read(paths::ToPosix(d.file_name), std::ios::binary);
      // The bytes are kept even when the open is then refused. The word in brackets tells a file
      // that cannot be read from an empty one.
      e.opened_bytes.push_back(read ? std::string(std::istreambuf_iterator<char>(read), {}) : "(none)");
      const int16_t result = mode == 0 ? d.open_result : d.reopen_result;
      if (result != 0) return result;
      // The slot is returned in 16 bits, which holds up to document 327, slot 32700.
      const int32_t slot = n * 100;  // the document is found again from its slot
      e.open_slots.push_back(slot);
      *lines = static_cast<int32_t>(d.lines.size());
      *format = 2;
      std::strncpy(name, d.file_name.c_str(), 255);
      return static_cast<int16_t>(slot);
    },
    [](int32_t slot, int32_t line, char* text, char* block) {
      Log("Get_Document_Line " + std::to_string(slot) + " " + std::to_string(line));
      text[0] = '\0';
      Leave("Get_Document_Line", block);
      // The check follows Leave, so for a slot that is not open this message replaces an arranged
      // one.
      const DoubleDocument* d = DocumentOfSlot(slot);
      if (d == nullptr) {
        std::string message = "Invalid document handle";
        message.resize(240, ' ');
        std::memcpy(block, message.data(), 240);
        return;
      }
      if (line >= 1 && line <= static_cast<int32_t>(d->lines.size()))
        std::strncpy(text, d->lines[static_cast<std::size_t>(line - 1)].c_str(), 255);
    },
    [](int32_t slot, int32_t line, char* block) -> int32_t {
      Log("Get_Line_With_Hit_After " + std::to_string(slot) + " " + std::to_string(line));
      std::memset(block, 0, 240);
      const DoubleDocument* d = DocumentOfSlot(slot);
      if (d == nullptr) return 0;
      for (int32_t hit : d->hit_lines)
        if (hit > line) return hit;
      return 0;
    },
    [](int32_t slot, int32_t line, char* block) -> int32_t {
      Log("Get_Line_With_Hit_Before " + std::to_string(slot) + " " + std::to_string(line));
      std::memset(block, 0, 240);
      const DoubleDocument* d = DocumentOfSlot(slot);
      if (d == nullptr) return 0;
      // Walking backwards finds the nearest hit below the line: from 50 it is 3, from 3 none.
      for (auto hit = d->hit_lines.rbegin(); hit != d->hit_lines.rend(); ++hit)
        if (*hit < line) return *hit;
      return 0;
    },
    [](int32_t slot, char* block) {
      Log("Close_Document " + std::to_string(slot));
      auto& slots = EngineDouble::Current().open_slots;
      // A slot that is not in the list changes nothing, though the call is still logged.
      slots.erase(std::remove(slots.begin(), slots.end(), slot), slots.end());
      Leave("Close_Document", block);
    },
    [](int32_t slot, int16_t code, int32_t*, char* block) {
      Log("WYSIWYG_Multiplex " + std::to_string(slot) + " " + std::to_string(code));
      Leave("WYSIWYG_Multiplex", block);
    },
};

}  // namespace

EngineDouble::EngineDouble() {
  current = this;
  previous_ = UseEngine(kDouble);
}

EngineDouble::~EngineDouble() {
  // The previous engine returns before the pointer is cleared, so no call can reach the double's
  // table while the pointer is null.
  UseEngine(previous_);
  current = nullptr;
}

EngineDouble& EngineDouble::Current() { return *current; }

// The match is by prefix, so Get_Line_With_Hit picks both directions, in the order they were
// called.
std::vector<std::string> EngineDouble::CallsOf(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& call : calls)
    if (call.rfind(prefix, 0) == 0) out.push_back(call);
  return out;
}

}  // namespace brev::fulltext::testing
