// A stand-in for the Notes bridge that records the session's start and end
// and the databases opened and closed. Every database holds notes 1 to 3,
// each of the text "note " and its id, without fields.
#include <cstdint>
#include <cstring>
#include <string>

namespace {
// Answers the bridge calls from fixed values, with no session or database behind them. A note's id
// also serves as its record handle, so what the open calls return can be passed straight to the
// size and content calls, which build the text from that number. Just the call log lasts between
// calls.
constexpr std::int32_t kDatabaseHandle = 1;
constexpr std::int32_t kNotes = 3;
std::string calls;
void Note(const std::string& call) { calls += call + "\n"; }
std::string Text_Of(std::int32_t note) { return "note " + std::to_string(note); }
bool Is_Note(std::int32_t id) { return id >= 1 && id <= kNotes; }
}  // namespace

extern "C" {

const char* Recorded_Notes_Calls() { return calls.c_str(); }
void Clear_Notes_Calls() { calls.clear(); }

void Call_OpenSession() { Note("Call_OpenSession"); }
void Ext_Prepare_For_WEP() { Note("Ext_Prepare_For_WEP"); }

std::int32_t OpenDatabaseByServer(const char* file, const char*, const char*, std::int32_t* error) {
  Note(std::string("OpenDatabaseByServer ") + file);
  *error = 0;
  return kDatabaseHandle;
}
void CloseDatabase(std::int32_t database) { Note("CloseDatabase " + std::to_string(database)); }

std::int32_t GetNumRecords(std::int32_t) { return kNotes; }
// The index counts from 0 while ids count from 1: index 2 opens note 3, and index 3 gives handle 0
// with error 1.
std::int32_t OpenRecordByIndex(std::int32_t, std::int32_t index, std::int32_t* error) {
  *error = Is_Note(index + 1) ? 0 : 1;
  return Is_Note(index + 1) ? index + 1 : 0;
}
std::int32_t OpenRecordByID(std::int32_t, std::int32_t id, std::int32_t* error) {
  *error = Is_Note(id) ? 0 : 1;
  return Is_Note(id) ? id : 0;
}
std::int32_t GetRecordLastModifiedDate(std::int32_t) { return 0; }
std::int32_t GetRecordField(std::int32_t, const char*, char*, std::int32_t) { return 1; }
std::int32_t GetRecordTextSize(std::int32_t note, std::int32_t* size) {
  *size = static_cast<std::int32_t>(Text_Of(note).size());
  return 0;
}
// The text is cut to the buffer's size and gets no terminator, so the caller relies on
// GetRecordTextSize, which gives 6 for "note 1".
std::int32_t GetRecordContent(std::int32_t note, char* buffer, std::int32_t size) {
  const std::string text = Text_Of(note).substr(0, static_cast<std::size_t>(size));
  std::memcpy(buffer, text.data(), text.size());
  return 0;
}
void GetUNIDURLByID(std::int32_t, std::int32_t, char* buffer, std::int32_t* out) {
  buffer[0] = '\0';
  *out = 0;
}
void CloseRecord(std::int32_t) {}
}
