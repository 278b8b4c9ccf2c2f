// Reading a document through an HTML conversion. The converted file and
// the pictures beside it go into a private folder (0700) made for the one
// conversion, so closing the document removes exactly what it wrote. The
// converter reads the file the engine would read (checked_reads.h).
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/frame/checked_reads.h"
#include "engine/frame/database_state.h"
#include "engine/frame/file_modes.h"
#include "engine/frame/files.h"
#include "engine/frame/host_path.h"
#include "engine/frame/index_config.h"
#include "engine/frame/multiplex.h"
#include "engine/frame/names.h"
#include "engine/frame/outside_library.h"
#include "engine/frame/own_files.h"
#include "engine/readers/formats/outside_converters.h"
#include "engine/readers/frame/document_names.h"
#include "engine/readers/frame/document_open.h"
#include "htmlexport/html_export_server.h"
#include "paths/pinned_files.h"
#include "trace.h"

namespace brev::engine {
namespace {
namespace fs = std::filesystem;

constexpr char kSettingsFile[] = "tarqrhtm.cfg";
constexpr char kPrivateFolderPrefix[] = "TQHDIR";
using WysHtml_Function = void (*)(std::int32_t mode, const char* engine_folder, std::int32_t, std::int32_t);

struct HtmlConversionState : StatePart<HtmlConversionState> {
  bool one_shot_prefix = false;
};

HtmlConversionState& Conversion() { return State().Part<HtmlConversionState>(); }

std::string Temporary_Folder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
}

// The settings file of the index folder, else of the engine folder; when
// neither exists the mail-store library writes its defaults.
std::string Conversion_Settings_File() {
  for (const std::string& folder : {Database().database_folder, Engine_Folder()}) {
    if (folder.empty()) continue;
    if (File_Exists(folder + kSettingsFile)) return Host_Path(folder + kSettingsFile);
  }
  Outside_Library library;
  if (library.Load("TARQU632.DLL")) {
    if (auto write_defaults = library.Entry_As<WysHtml_Function>("WYSHTML"))
      write_defaults(2, Engine_Folder().c_str(), 0, 0);
  }
  return {};
}

// Removes a copy Converter_Input made, with its folder.
void Remove_Converter_Input(const std::string& input, const std::string& folder) {
  const std::string in = folder + "/in";
  if (input.rfind(in + "/", 0) != 0) return;
  Remove_Own_File(input);
  ::rmdir(in.c_str());
}

void Copy_File_Time(const std::string& from, const std::string& to, std::int32_t& dos) {
  RecordFile source;
  if (source.file.Open(Document_Read_Path(from), FileAccessMode::kRead, OpenDisposition::kOpenExisting) != kIoOk)
    return;
  Get_File_Time(source, dos);
  RecordFile target;
  if (target.file.Open(Host_Path(to), FileAccessMode::kRead, OpenDisposition::kOpenExisting) == kIoOk)
    Set_File_Time(target, dos);
}

// The file the converter reads for the source, whose checked file opens at
// `source_host_path`: the file itself, or where that is a descriptor of this
// process (paths/pinned_files.h), which the converter, a program of its own,
// cannot open, a copy of it in the conversion's private folder (its own
// folder "in", so that nothing the converter writes meets it). "" when the
// copy fails.
std::string Converter_Input(const std::string& source, const std::string& source_host_path,
                            const std::string& folder, const std::string& stem) {
  if (!paths::IsPinnedPath(source_host_path)) return source_host_path;
  const std::string in = folder + "/in";
  if (::mkdir(in.c_str(), 0700) != 0) return {};
  const std::string extension = Work_File_Extension(source);
  const std::string copy = in + "/" + stem + (extension.empty() ? "" : "." + extension);
  if (Copy_File_Contents(source_host_path, copy)) {
    Remove_Converter_Input(copy, folder);
    return {};
  }
  return copy;
}

// The dispatcher's conversion step: on success the HTML copy is read as
// HTML Raw with wide lines in place of the document.
bool Convert_Document_To_HTML(ReaderState& r, std::string& name) {
  std::string html;
  if (!Convert_To_HTML(r, name, html)) return false;
  r.html_source_format = r.format;
  if (r.document_is_work_file) {
    Delete_Document_Work_File(r);
    r.document_is_work_file = false;
  }
  name = html;
  r.document_name = html;
  r.format = format::kHtmlRaw;
  r.flags = static_cast<std::uint16_t>(r.flags | rule_flag::kWideLines);
  r.line_width = Document_Line_Width(r.flags);
  return true;
}

}  // namespace

bool HTML_Server_Available() {
  static std::atomic<bool> available{false};
  if (available) return true;
  if (htmlexport::Converter_Runs()) available = true;
  return available;
}

void Set_HTML_One_Shot_Prefix() { Conversion().one_shot_prefix = true; }

bool Convert_To_HTML(ReaderState& r, const std::string& source, std::string& html) {
  if (!HTML_Server_Available()) return false;
  std::string folder = Temporary_Folder() + "/" + kPrivateFolderPrefix + "XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) return false;
  const std::string prefix = Conversion().one_shot_prefix ? "T~Q" : "TQH";
  const std::string stem = prefix + folder.substr(folder.size() - 6);
  const std::string output = folder + "/" + stem + ".htm";
  std::string readable = source;
  std::string extracted;
  if (Is_Zip_Member_Name(source)) {
    const auto& extract = Document_Source_Steps().extract_container_member;
    extracted = extract ? extract(r, source) : std::string();
    if (extracted.empty()) {
      fs::remove_all(folder);
      return false;
    }
    readable = extracted;
  }
  const std::string input = Converter_Input(readable, Document_Read_Path(readable), folder, stem);
  htmlexport::Html_Export_Server server;
  server.pszKeyViewDir = Host_Path(Engine_Folder() + "viewer32");
  server.pszInputFile = input.empty() ? std::string() : fs::absolute(input).string();
  server.pszPicURL = Temporary_Folder();
  if (const std::string settings = Conversion_Settings_File(); !settings.empty()) server.UpdateFromIniFile(settings);
  const int answer = input.empty() ? htmlexport::Html_Export_Server::kFailed : server.ConvertFileToFile(output);
  const bool converted = answer == htmlexport::Html_Export_Server::kConverted;
  Remove_Converter_Input(input, folder);
  // A conversion ended at its cap fails as any other does (the document is
  // read in its own format), but the trace says that it was the time.
  if (answer == htmlexport::Html_Export_Server::kTimedOut)
    TRACE_Printf(2, "HTML conversion of %s: the office suite was still converting after %lld s and was ended; "
                 "the document is read in its own format", server.pszInputFile.c_str(),
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(server.cap).count()));
  if (converted) {
    html = Windows_Path(output);
    Made_For_Reading(html);
    std::int32_t dos = 0;
    Copy_File_Time(readable, html, dos);
    r.time_stamp_override = dos;
  } else {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  if (!extracted.empty()) Remove_Own_File(Host_Path(extracted));
  Conversion().one_shot_prefix = false;
  return converted;
}

void Delete_HTML_Conversion(const std::string& html) {
  const fs::path file(Host_Path(html));
  const fs::path folder = file.parent_path();
  std::error_code ignored;
  if (file.filename().string().rfind("T~Q", 0) == 0) {
    Remove_Own_File(file.string());
    ::rmdir(folder.c_str());  // only when nothing else is in it, and never a link
    return;
  }
  // The HTML file and its pictures: the conversion's own private folder.
  if (folder.filename().string().rfind(kPrivateFolderPrefix, 0) == 0) fs::remove_all(folder, ignored);
}

void Install_HTML_Conversion() {
  DocumentSourceSteps& steps = Document_Source_Steps();
  steps.convert_to_html = Convert_Document_To_HTML;
  steps.release_html_conversion = [](ReaderState& r) { Delete_HTML_Conversion(r.document_name); };
  Register_Multiplex_Code(102, [](std::intptr_t*, std::intptr_t*) { Set_HTML_One_Shot_Prefix(); });
}

}  // namespace brev::engine
