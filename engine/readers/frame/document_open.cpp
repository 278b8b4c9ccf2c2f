// Document open and reader dispatch: turns a document name, format and flags
// into a ready reader, and closes it again with its work files.
#include "engine/readers/frame/document_open.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "engine/frame/checked_reads.h"
#include "engine/frame/database_state.h"
#include "engine/frame/document_files.h"
#include "engine/frame/host_path.h"
#include "engine/frame/index_config.h"
#include "engine/frame/index_configuration.h"
#include "engine/frame/names.h"
#include "engine/frame/own_files.h"
#include "engine/readers/frame/document_names.h"
#include "engine/readers/frame/format_detection.h"
#include "engine/readers/frame/format_tables.h"

namespace brev::engine {

namespace {

std::array<std::unique_ptr<ReaderFormat>, 256>& FormatTable() {
  // Built on first use, so a registration finds the table whatever the initialization order. The
  // 8-bit ordinal cannot leave its 256 slots, and an empty slot means no reader.
  static std::array<std::unique_ptr<ReaderFormat>, 256> table;
  return table;
}

constexpr std::uint8_t kOleSignature[] = {0xD0, 0xCF, 0x11, 0xE0};

void RemoveFile(const std::string& name) {
  if (!name.empty()) Remove_Own_File(Host_Path(name));
}

// The stream of a compound file: the format's streams in order, in the
// sub-storage when there is one.
bool OpenFormatStream(ReaderState& r, const ReaderFormat& entry) {
  // A binder member is read through its own sub-storage; other compound files have their streams
  // directly in the root storage.
  const StorageRef& in = r.sub_storage ? r.sub_storage : r.storage;
  for (const std::string& name : entry.streams) {
    Open_Storage_Stream(in, r.stream, name);
    if (r.stream) return true;
  }
  return false;
}

}  // namespace

void Register_Reader_Format(std::uint8_t ordinal, ReaderFormat format) {
  // Registering an ordinal again destroys the earlier entry, so pointers obtained from
  // Find_Reader_Format before that become invalid.
  FormatTable()[ordinal] = std::make_unique<ReaderFormat>(std::move(format));
}

const ReaderFormat* Find_Reader_Format(std::uint8_t ordinal) { return FormatTable()[ordinal].get(); }

DocumentSourceSteps& Document_Source_Steps() {
  // One shared set whose steps may be empty; callers test each step before calling it.
  static DocumentSourceSteps steps;
  return steps;
}

std::int16_t Document_Line_Width(std::uint16_t flags) {
  const int width = (flags & rule_flag::kWideLines) != 0 ? Database().wide_width - 2 : 78;
  // A wide width of 132 gives 130, while 300 would give 298 and is cut to 226.
  return static_cast<std::int16_t>(std::min(width, 226));
}

std::int32_t Get_Current_Document_Time_Stamp(ReaderState& r) {
  // Zero means no override. Readers that close their file during the open step, such as the XML
  // one, depend on this value.
  if (r.time_stamp_override != 0) return r.time_stamp_override;
  if (r.format == format::kWysiwyg || r.format == format::kSql) return r.opened_file_time;
  if (const ReaderFormat* entry = Find_Reader_Format(r.format); entry != nullptr && entry->time_stamp)
    return entry->time_stamp(r);
  std::int32_t dos = 0;
  if (r.file && r.file->file.is_open()) Get_File_Time(*r.file, dos);
  return dos;
}

std::int16_t Open_Document_Reader(ReaderState& r, const std::string& name, int run_flag) {
  r.indexing_run = run_flag != 0;
  r.raw_markup = (r.flags & rule_flag::kVentura) != 0;
  r.line_width = Document_Line_Width(r.flags);
  // Double spacing wins when both flags are set.
  r.spacing_mode = (r.flags & rule_flag::kDoubleSpaced) != 0 ? 3 : (r.flags & rule_flag::kHardSpaced) != 0 ? 2 : 1;
  r.spacing_counter = 0;
  // On a viewer reopen, document_name was already set by Open_Viewer_Source and may point to a
  // fetched copy, so it must not be overwritten.
  if (!r.viewer_reopen) r.document_name = name;
  if (r.indexing_run && !Begin_Checked_Read(name, Document_Name_Parts_Of(name, r.format).file)) {
    // The reader is marked open even though the open failed; Close_Document_Reader clears the mark
    // and ends the checked read.
    r.open = true;
    return open_result::kCannotOpen;
  }
  r.word_limit = false;
  r.paragraph_limit = false;
  if (!r.word_rules_loaded) {
    r.word_rules = Current_Word_Rules();
    r.word_rules_loaded = true;
  }
  const std::int16_t result = Dispatch_Document_Reader(r, name);
  r.open = true;
  r.io_result = 0;
  return result;
}

std::int16_t Open_Viewer_Source(ReaderState& r, const std::string& given) {
  r.document_name = given;
  std::string name = given;
  const DocumentSourceSteps& steps = Document_Source_Steps();
  // The steps run in this order and stop at the first failure. Each may rewrite name for the next
  // one, and a step that is not installed counts as passed.
  const bool fetched = (!steps.fetch_remote || steps.fetch_remote(r, name)) &&
                       (!steps.fetch_mail_store || steps.fetch_mail_store(r, name)) &&
                       (!steps.fetch_dms || steps.fetch_dms(r, name)) &&
                       (!steps.extract_eml_attachment || steps.extract_eml_attachment(r, name)) &&
                       Extract_Message_Attachment(r, name);
  if (!fetched) return open_result::kCannotOpen;
  const std::int16_t status = Open_Document_File(r, name);
  if (status == open_result::kOpened) Get_File_Time(*r.file, r.opened_file_time);
  return status;
}

std::int16_t Open_Document_File(ReaderState& r, const std::string& name) {
  r.io_result = 0;
  Reset_Byte_Source(r);
  std::string file_name = name;
  const DocumentSourceSteps& steps = Document_Source_Steps();
  if (Is_Zip_Member_Name(name) || Is_Chm_Member_Name(name)) {
    if (!steps.extract_container_member) return open_result::kCannotOpen;
    file_name = steps.extract_container_member(r, name);
    if (file_name.empty()) return open_result::kCannotOpen;
    // The flag and the name belong together: closing deletes the file in document_name when the
    // flag is set.
    r.document_is_work_file = true;
    r.document_name = file_name;
  } else if (Is_Binder_Member_Name(name)) {
    // A binder member is not extracted. The binder file itself is opened, and the dispatcher finds
    // the member's sub-storage later.
    file_name = Get_Container_File_Name(name);
  }
  auto file = std::make_shared<RecordFile>();
  const int result =
      file->file.Open(Document_Read_Path(file_name), FileAccessMode::kRead, OpenDisposition::kOpenExisting);
  if (result == kIoAccessDenied) return open_result::kAccessDenied;
  if (result != kIoOk) return open_result::kCannotOpen;
  // The reader takes the file only after a successful open.
  r.file = std::move(file);
  return open_result::kOpened;
}

std::int16_t Open_Plain_Document_File(ReaderState& r, const std::string& name) {
  const std::int16_t result = Open_Document_File(r, name);
  if (result != open_result::kOpened) return result;
  // Sizes are kept in 32 bits, so a larger file is reported as INT32_MAX instead of wrapping to a
  // negative number.
  r.document_size = static_cast<std::int32_t>(std::min<std::int64_t>(Record_File_Size(*r.file), INT32_MAX));
  Seek_Document_Reader(r, 0, 0, 0);
  r.position = ReaderPosition{};
  return open_result::kOpened;
}

// Turns the name into a local file, settles the format, opens the source and reads the first
// character. Fetch steps come before the table lookup because they may replace the format as well
// as the name. Once the source is being opened, a refused signature or storage closes it again,
// which also removes work files.
std::int16_t Dispatch_Document_Reader(ReaderState& r, const std::string& given) {
  std::string name = given;
  const DocumentSourceSteps& steps = Document_Source_Steps();
  r.html_source_format = 0;
  r.work_file_name.clear();
  Init_Memory_Image(r.image);
  r.meta_title.clear();
  if (!r.viewer_reopen) r.document_is_work_file = false;
  if (steps.fetch_dms && !steps.fetch_dms(r, name)) return open_result::kCannotOpen;
  if (steps.fetch_external) {
    if (const std::int16_t result = steps.fetch_external(r, name); result != open_result::kOpened) return result;
  }
  if (r.format == format::kAuto) {
    const std::string kept = r.work_file_name;
    r.format = format::kUnknown;
    r.format = Detect_File_Format(name, "");
    if ((r.flags & rule_flag::kWysiwyg) != 0 && Is_Viewer_Format(r.format)) r.format = format::kWysiwyg;
    r.work_file_name = kept;
    if (r.format == format::kUnknown || r.format == format::kBypass || r.format == format::kCannotOpen) {
      // No reader has been chosen yet, so this path removes the fetched copy itself.
      RemoveFile(r.work_file_name);
      r.work_file_name.clear();
      return open_result::kNotDetermined;
    }
  }
  if (r.format == format::kUnknown || r.format == format::kBypass) return open_result::kWrongType;
  if (steps.fetch_remote && !steps.fetch_remote(r, name)) return open_result::kCannotOpen;
  if (steps.fetch_mail_store && !steps.fetch_mail_store(r, name)) return open_result::kCannotOpen;
  if (!Extract_Message_Attachment(r, name)) return open_result::kCannotOpen;
  if (steps.extract_eml_attachment && !steps.extract_eml_attachment(r, name)) return open_result::kCannotOpen;
  if ((r.flags & rule_flag::kHtml) != 0 && (Is_Viewer_Format(r.format) || r.format == format::kHtmlRaw) &&
      r.format != format::kAscii && r.format != format::kSource) {
    if (steps.convert_to_html && steps.convert_to_html(r, name)) {
      r.html_converted = true;
    } else {
      // A failed conversion is not an error: the flag is dropped and the document is read in its
      // own format.
      r.flags = static_cast<std::uint16_t>(r.flags & ~rule_flag::kHtml);
    }
  }
  const ReaderFormat* entry = Find_Reader_Format(r.format);
  if (entry == nullptr || entry->reader == nullptr) return open_result::kWrongType;
  r.reader = entry->reader;
  Reset_Line_Layout(r);
  r.position = ReaderPosition{};
  r.paragraph = Index_Configuration_In_Force().file_name_indexing ? 2 : 1;
  r.word = 0;
  r.current = rc::kParagraph;
  r.page = 1;
  r.word_count = 0;
  r.spacing_counter = 0;
  r.reader_value = 0;
  r.reader_value2 = 0;
  r.storage.reset();
  r.sub_storage.reset();
  r.stream.reset();
  r.second_stream.reset();
  if (entry->open) {
    // An open step receives only the reader state, so it works from r.document_name and not from
    // the local name.
    const std::int16_t result = entry->open(r);
    if (result != open_result::kOpened) {
      Close_Document_Source(r);
      return result;
    }
  } else {
    const std::int16_t result = Open_Document_File(r, name);
    if (result != open_result::kOpened) return result;
    r.document_size = static_cast<std::int32_t>(std::min<std::int64_t>(Record_File_Size(*r.file), INT32_MAX));
    Fill_Reader_Buffer(r);
    // The count is tested first because a file shorter than four bytes leaves the rest of the
    // buffer without meaning.
    const bool ole = r.buffer_count >= 4 && std::memcmp(r.buffer.data(), kOleSignature, 4) == 0;
    if (ole) {
      if (Is_Binder_Member_Name(name)) {
        Open_Storage_File(Get_Container_File_Name(name), r.storage);
        if (r.storage) Open_Sub_Storage(Get_Member_Name(name), r.storage, r.sub_storage);
      } else {
        // For an extracted member, name is still the composite name; the local file is in
        // document_name.
        Open_Storage_File(r.document_is_work_file ? r.document_name : name, r.storage);
      }
      if (!r.storage) {
        Close_Document_Source(r);
        return open_result::kCannotOpen;
      }
      if (OpenFormatStream(r, *entry)) {
        // The signature checks see the stream's first block.
        Seek_Document_Reader(r, 0, 0, 0);
        r.position = ReaderPosition{};
      } else if (entry->reads_storage || entry->compound_without_stream_as_file) {
        // A format that reads the storage itself keeps it open for its check. Otherwise the
        // storages are released and the compound file is read as plain bytes.
        if (!entry->reads_storage) {
          r.sub_storage.reset();
          r.storage.reset();
        }
        Seek_Document_Reader(r, 0, 0, 0);
        r.position = ReaderPosition{};
      } else {
        // The text of a compound file lies in its streams: read raw, its
        // bytes would be sector tables and directory entries.
        Close_Document_Source(r);
        return open_result::kCannotOpen;
      }
    } else {
      // Looking for the signature filled the buffer, so reading is set back to the start.
      Seek_Document_Reader(r, 0, 0, 0);
      r.position = ReaderPosition{};
    }
  }
  // The check comes after positioning and before the first character, so it sees the source from
  // its beginning.
  if (entry->check && !entry->check(r)) {
    Close_Document_Source(r);
    return open_result::kWrongType;
  }
  Read_Reader_Character(r);
  return open_result::kOpened;
}

// Releases everything an open may have taken, also after one that failed halfway. Conversion marks
// and file names are cleared as they are handled, so a second call, as when Close_Document_Reader
// follows a failed dispatch, does not delete them twice.
void Close_Document_Source(ReaderState& r) {
  if (r.image.active) Clear_Memory_Image(r.image);
  // The format's close step runs while streams, storages and file are still held, so it can use
  // them. It is found through r.format, which must not have changed since the open.
  if (const ReaderFormat* entry = Find_Reader_Format(r.format); entry != nullptr && entry->close) entry->close(r);
  // Streams go before the storages they were opened from.
  r.stream.reset();
  r.second_stream.reset();
  r.sub_storage.reset();
  r.storage.reset();
  if (r.file) {
    r.file->file.Close();
    r.file.reset();
  }
  if (r.html_converted && Document_Source_Steps().release_html_conversion)
    Document_Source_Steps().release_html_conversion(r);
  r.html_converted = false;
  if (!r.external_local_name.empty() && Document_Source_Steps().release_external)
    Document_Source_Steps().release_external(r);
  r.external_local_name.clear();
  // Work files are deleted only after the file has been closed, since an open handle can block the
  // deletion.
  if (r.document_is_work_file) Delete_Document_Work_File(r);
  if (!r.work_file_name.empty()) {
    RemoveFile(r.work_file_name);
    r.work_file_name.clear();
  }
  r.io_result = 0;
}

void Close_Document_Reader(ReaderState& r) {
  Close_Document_Source(r);
  End_Checked_Read();
  r.io_result = 0;
  r.open = false;
}

}  // namespace brev::engine
