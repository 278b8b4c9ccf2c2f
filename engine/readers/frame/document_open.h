// Opening and closing a document for reading, and the table of formats by
// Format_Ordinal through which every reader is found.
//
// Each reader unit registers its format: the Reader_Procedure, and where the
// format needs them an open step (in place of the plain file open), a
// signature check run on the opened source, a seek step and a close step.
// An ordinal nobody registered has no reader and opens as "not this format".
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/readers/frame/reader_state.h"
#include "engine/readers/frame/scan_members.h"

namespace brev::engine {

// Document_Open_Result.
namespace open_result {
inline constexpr std::int16_t kOpened = 0;
inline constexpr std::int16_t kCannotOpen = 1;
inline constexpr std::int16_t kWrongType = 2;
inline constexpr std::int16_t kAccessDenied = 3;
inline constexpr std::int16_t kNotDetermined = 4;
}  // namespace open_result

struct ReaderFormat {
  Reader_Procedure reader = nullptr;
  // Opens the source in place of the plain file open; a result as above.
  std::function<std::int16_t(ReaderState&)> open;
  // Run after the source is open and before the first character; false when
  // the content is not this format (the open then returns 2).
  std::function<bool(ReaderState&)> check;
  // Repositions the reader itself; nothing when the general path applies.
  std::function<std::optional<std::int32_t>(ReaderState&)> seek;
  // Releases what the open step took (module handles, bridges).
  std::function<void(ReaderState&)> close;
  // The source's own time stamp (modules, bridges); the file's otherwise.
  std::function<std::int32_t(ReaderState&)> time_stamp;
  // The stream a compound file of this format is read through (first found).
  std::vector<std::string> streams;
  // A compound file without such a stream: read as a plain file (instead of
  // refused), or left to the check, which reads the storage itself.
  bool compound_without_stream_as_file = false;
  bool reads_storage = false;
  // Lists the documents a file of this format holds (the records of a table
  // or of an XML file) in place of the file; none for a one-document format.
  std::function<void(const std::string& path, const DosSearchRecord& entry, int& count, const std::string& name,
                     Scan_Members& members)>
      list_members;
};

// A format read from its file by `reader`, after an optional signature check.
inline ReaderFormat Reader_Format_Of(Reader_Procedure reader, std::function<bool(ReaderState&)> check = nullptr) {
  ReaderFormat format;
  format.reader = reader;
  format.check = std::move(check);
  return format;
}

void Register_Reader_Format(std::uint8_t ordinal, ReaderFormat format);
const ReaderFormat* Find_Reader_Format(std::uint8_t ordinal);

// Steps the sources, containers and conversions above the reader frame
// install at engine start-up (Install_Reader_Services): fetches and
// extractions that turn a document name into a readable local file, and the
// HTML conversion. Each leaves a name it does not handle alone and answers
// true.
struct DocumentSourceSteps {
  std::function<bool(ReaderState&, std::string& name)> fetch_dms;
  std::function<bool(ReaderState&, std::string& name)> fetch_remote;
  std::function<bool(ReaderState&, std::string& name)> fetch_mail_store;
  std::function<bool(ReaderState&, std::string& name)> extract_eml_attachment;
  std::function<bool(ReaderState&, std::string& name)> convert_to_html;
  // Opens an archive member or help page as a work file; empty when it fails.
  std::function<std::string(ReaderState&, const std::string& name)> extract_container_member;
  // A module-fetched local copy in place of the name (format and name
  // replaced); an open result, 0 to go on.
  std::function<std::int16_t(ReaderState&, std::string& name)> fetch_external;
  // Removes the files of an HTML conversion when its document closes.
  std::function<void(ReaderState&)> release_html_conversion;
  // Gives a module-fetched copy back when its document closes.
  std::function<void(ReaderState&)> release_external;
  // Lets a module change the format detection found (block: the first bytes).
  std::function<void(const std::string& name, const std::string& hint, std::uint8_t& format,
                     const std::vector<std::uint8_t>& block)>
      module_format;
};
DocumentSourceSteps& Document_Source_Steps();

// run_flag 1: an indexing run reads it (its host's check first, checked_reads.h).
std::int16_t Open_Document_Reader(ReaderState& r, const std::string& name, int run_flag = 0);
// Browsing a WYSIWYG document: fetches its source and opens its file (0, or
// the open's result), for the change test before the viewer opens it with
// the Viewer_Reopen_Flag set.
std::int16_t Open_Viewer_Source(ReaderState& r, const std::string& name);
std::int16_t Dispatch_Document_Reader(ReaderState& r, const std::string& name);
void Close_Document_Reader(ReaderState& r);
// 0, 1 (cannot open) or 3 (access denied).
std::int16_t Open_Document_File(ReaderState& r, const std::string& name);
// Opens the file as the plain byte source of the reader, positioned at its
// start, with its size as the document size.
std::int16_t Open_Plain_Document_File(ReaderState& r, const std::string& name);
void Close_Document_Source(ReaderState& r);

// The time stamp of the open document: the override, then the format's
// own, then the file's DOS date-time.
std::int32_t Get_Current_Document_Time_Stamp(ReaderState& r);

// The line width of a document with these flags (78, or WIDEMEANS less 2).
std::int16_t Document_Line_Width(std::uint16_t flags);

}  // namespace brev::engine
