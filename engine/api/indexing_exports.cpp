// Shells of the indexing-run and database exports: the database-open test,
// the concord request and the results; the work is the indexing side's.
#include "engine/api/indexing_exports.h"

#include <mutex>
#include <string>

#include "engine/frame/audit.h"
#include "engine/frame/database_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/index_config.h"
#include "engine/frame/instances.h"
#include "engine/frame/settings_state.h"
#include "engine/frame/short_strings.h"
#include "engine/query/indexing/document_removal.h"
#include "engine/query/indexing/indexing_run.h"
#include "engine/query/maintenance/index_commands.h"
#include "engine/readers/frame/format_detection.h"
#include "engine/readers/frame/format_tables.h"
#include "engine/readers/frame/reader_state.h"

namespace brev::engine {
namespace {

// The option Set_Concord_From_File_Option leaves for the following requests.
struct ConcordOption : StatePart<ConcordOption> {
  // Copied into the flags of the entry that Concord_From_File builds. Code and text stay in force
  // for later requests until they are set again.
  std::int16_t code = 0;
  std::string text;  // at most 12 characters
};

// Raises the error itself, so a caller that gets false just returns.
bool DatabaseOpen() {
  if (Database().database_open) return true;
  Raise_Error(kErrorDetailOnly, "No database open");
  return false;
}

// Runs `work` inside the export frame.
template <class Work>
auto Framed(char* message_buffer, Work work) {
  // The lock covers the whole call. An early return inside `work` leaves just the lambda, so
  // End_Export_Call still runs and the caller's message buffer is served. The two branches exist
  // because a void result cannot be held in a variable while the frame is closed.
  std::lock_guard<std::recursive_mutex> guard(Engine_Lock());
  Begin_Export_Call();
  if constexpr (std::is_void_v<decltype(work())>) {
    work();
    End_Export_Call(message_buffer);
  } else {
    auto result = work();
    End_Export_Call(message_buffer);
    return result;
  }
}

}  // namespace
}  // namespace brev::engine

using namespace brev::engine;

extern "C" void Start_Concording_Run(char* message_buffer) {
  Framed(message_buffer, [] {
    // This test has to come first: the updating mark below goes through the store of the open
    // database.
    if (!DatabaseOpen()) return;
    Begin_Concording_Run();
    Database().store->blocks.Mark_Index_Updating();
  });
}

// value1 is the document's time stamp and value2 its size; type is its format. They enter the
// entry as given, without a check against the file.
extern "C" int32_t Concord_From_File(const char* name, int32_t value1, int32_t value2, uint8_t type,
                                     char* message_buffer) {
  return Framed(message_buffer, [&]() -> int32_t {
    if (!DatabaseOpen() || !Run().active) {
      // Two cases end here. When no database is open, DatabaseOpen has already raised its error,
      // and the Aborted test keeps that one from being replaced; with a database but no active
      // run, this error is raised.
      if (!Aborted()) Raise_Error(kErrorDetailOnly, "No concording run started");
      return 0;
    }
    const ConcordOption& option = State().Part<ConcordOption>();
    Scan_List_Entry entry{};
    Set_Short_Field(entry.name, sizeof entry.name, PChar_To_Text(name));
    entry.time_stamp = value1;
    entry.size = value2;
    Set_Short_Field(entry.format_parameter, sizeof entry.format_parameter, option.text);
    entry.flags = option.code;
    entry.format = type;
    return Concord_Document(entry);
  });
}

// Needs neither a database nor a run, so a host may set it beforehand. Longer text is cut:
// "ABCDEFGHIJKLMNO" is kept as "ABCDEFGHIJKL".
extern "C" void Set_Concord_From_File_Option(int16_t code, const char* option, char* message_buffer) {
  Framed(message_buffer, [&] {
    ConcordOption& concord = State().Part<ConcordOption>();
    concord.code = code;
    concord.text = PChar_To_Text(option).substr(0, 12);
  });
}

// Unlike Concord_From_File it asks for an open database but no started run.
extern "C" int32_t DeConcord_From_File(const char* name, char* message_buffer) {
  return Framed(message_buffer, [&]() -> int32_t {
    if (!DatabaseOpen()) return 0;
    return De_Concord_Document(PChar_To_Text(name));
  });
}

// Without an open database this is a quiet no-op, where the neighbouring exports raise an error.
extern "C" void Complete_DeConcording(char* message_buffer) {
  Framed(message_buffer, [] {
    if (Database().database_open) Flush_De_Concording();
  });
}

extern "C" void Close_Concording_Run(char* message_buffer) {
  Framed(message_buffer, [] {
    if (!DatabaseOpen()) return;
    End_Concording_Run();
  });
}

extern "C" void Create_Database(char* message_buffer) {
  Framed(message_buffer, [] {
    // Cleared first, so Create_Index does not start from the folder of the previous database.
    Database().database_folder.clear();
    Create_Index(false);
  });
}

extern "C" int32_t Auto_Determine_File_Format(const char* file_name, char* message_buffer) {
  return Framed(message_buffer, [&]() -> int32_t {
    IndexConfig& config = Config();
    // The detection below works through shared state, the set of formats and the reader's current
    // format. Both are saved here and put back afterwards, so that asking about one file does not
    // change what later indexing accepts.
    const auto saved_set = config.formats_set;
    ReaderState& reader = Reader();
    const std::uint8_t saved_format = reader.format;
    config.formats_set.reset();
    // Opens formats 2 to 67 whatever the settings allow; this must precede Load_Allowed_Formats.
    for (int i = 2; i <= 67; ++i) config.formats_set.set(static_cast<std::size_t>(i));
    reader.format = format::kUnknown;
    Load_Allowed_Formats();
    const std::uint8_t detected = Detect_File_Format(PChar_To_Text(file_name), "");
    config.formats_set = saved_set;
    reader.format = saved_format;
    // Drops the top bit of the detected code: 0x85 is returned as 5.
    return detected & 0x7F;
  });
}

// Just the low byte counts: 256 gives 0 and switches the foreign file system off, 257 gives 1 and
// switches it on.
extern "C" uint8_t EXT_Foreign_File_System(int32_t value) {
  std::lock_guard<std::recursive_mutex> guard(Engine_Lock());
  Begin_Export_Call();
  const auto byte = static_cast<uint8_t>(value & 0xFF);
  Database().foreign_file_system = byte != 0;
  return byte;
}

extern "C" void Audit_Activate(const char* text, char* message_buffer) {
  Framed(message_buffer, [&] {
    // The quotes look unbalanced on purpose of format: for "abc" the text is ACTIVATE","abc", with
    // no opening quote, the same shape as the START and STOP lines of the instance exports.
    if (Settings().audit.activates) Write_Audit("ACTIVATE\",\"" + Audit_Field(PChar_To_Text(text)) + "\"");
  });
}

extern "C" void CheckSum(int32_t* result, const uint8_t* data, int32_t length) {
  if (result == nullptr) return;
  *result = 0;
  // *result is already 0 here, so null or empty data gives a checksum of 0.
  if (data == nullptr || length <= 0) return;
  Compute_Checksum(*result, data, static_cast<int16_t>(length & 0xFFFF));
}
