/*
 * Serves the HTML pages inside a compiled help file as documents of their own. A scan lists the
 * help file's streams, keeps those with a page extension and adds a member record for each page
 * whose size can be read. Opening goes the other way: the composite name is split, the stream is
 * read, and a rewritten copy goes to a work file whose name is returned. Nothing is kept between
 * calls, so listing, sizing and opening each open the help file anew.
 */
#include "engine/readers/containers/chm_pages.h"

#include <fstream>

#include "engine/frame/checked_reads.h"
#include "engine/frame/code_pages.h"
#include "engine/frame/document_files.h"
#include "engine/frame/errors.h"
#include "engine/frame/file_modes.h"
#include "engine/frame/host_path.h"
#include "engine/frame/index_config.h"
#include "engine/frame/names.h"
#include "engine/frame/own_files.h"
#include "engine/frame/short_strings.h"
#include "engine/readers/containers/html_tag_rewriting.h"
#include "engine/readers/formats/file_range.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/scan_members.h"
#include "helpstore/help_file.h"

namespace brev::engine {

namespace {

bool Open_Help_File(const std::string& help_file, helpstore::HelpFile& file) {
  return Is_Chm_File(help_file) && file.Open(Document_Read_Path(help_file));
}

bool Is_Page_Path(const std::string& path) {
  const std::string upper = Upper_Case_String(path);
  const auto ends_with = [&](const std::string& tail) {
    // The size test comes first because the subtraction would wrap around for a path shorter than
    // the tail.
    return upper.size() >= tail.size() && upper.compare(upper.size() - tail.size(), tail.size(), tail) == 0;
  };
  return ends_with(".HTM") || ends_with(".HTML");
}

std::int32_t Help_File_Time(const std::string& help_file) {
  FileRange file;
  return file.Open(help_file) == 0 ? file.Dos_Time() : 0;
}

}  // namespace

bool Split_CHM_Page_Name(const std::string& name, std::string& help_file, std::string& page) {
  Document_Name_Parts parts = Document_Name_Parts_Of(name);
  const std::string file = Upper_Case_String(parts.file);
  // The length test guards the subtraction after it. The outputs are set only past this line, so a
  // false result leaves them as they were.
  if (parts.member.empty() || file.size() < 4 || file.compare(file.size() - 4, 4, ".CHM") != 0) return false;
  help_file = std::move(parts.file);
  page = std::move(parts.member);
  return true;
}

std::vector<std::string> List_CHM_Stream_Paths(const std::string& help_file) {
  helpstore::HelpFile file;
  return Open_Help_File(help_file, file) ? file.Stream_Paths() : std::vector<std::string>{};
}

int List_CHM_Pages(const std::string& help_file, std::vector<std::string>& pages) {
  for (const std::string& path : List_CHM_Stream_Paths(help_file))
    if (Is_Page_Path(path)) pages.push_back(help_file + " (" + path + ")");
  return static_cast<int>(pages.size());
}

bool Get_CHM_Page_Info(const std::string& name, std::int32_t& time, std::int32_t& size) {
  std::string help_file, page;
  helpstore::HelpFile file;
  std::uint64_t length = 0;
  if (!Split_CHM_Page_Name(name, help_file, page) || !Open_Help_File(help_file, file) ||
      !file.Stream_Size(page, length))
    return false;
  size = static_cast<std::int32_t>(length & 0xFFFFFFFFu);
  time = Help_File_Time(help_file);
  return true;
}

std::string Open_CHM_Page(const std::string& name) {
  std::string help_file, page;
  helpstore::HelpFile file;
  if (!Split_CHM_Page_Name(name, help_file, page) || !Open_Help_File(help_file, file)) return {};
  const std::vector<std::string> streams = file.Stream_Paths();
  std::vector<std::uint8_t> bytes;
  // An empty stream counts as a failure, before any work file is made for it.
  if (streams.empty() || !file.Read_Stream(page, bytes) || bytes.empty()) return {};
  const std::string work = Temp_File_Name();
  {
    Output_File out = Open_Output_File(Host_Path(work), std::ios::binary | std::ios::trunc);
    Write_Rewritten_Page(bytes, streams, help_file, out);
    // Closing before the test brings out errors from the last buffered writes; a partial file is
    // then removed instead of returned.
    out.close();
    if (!out) {
      Remove_Own_File(Host_Path(work));
      return {};
    }
  }
  // The date is set after writing ends, since a later write would change it. A work file that
  // cannot be reopened here is still returned, only undated.
  RecordFile dated;
  if (dated.file.Open(Host_Path(work), FileAccessMode::kRead, OpenDisposition::kOpenExisting) == kIoOk) {
    Set_File_Time(dated, Help_File_Time(help_file));
    dated.file.Close();
  }
  return work;
}

void Scan_CHM_Pages(const std::string& path, const DosSearchRecord& entry, int& count, const std::string& name,
                    Scan_Members& members) {
  Scan_Rule& scan = members.Rule();
  const auto& formats = Config().formats_set;
  if (!formats.test(format::kChm)) return;
  members.Log_Line("    CHM " + path);
  std::vector<std::string> pages;
  List_CHM_Pages(path, pages);
  // The rule is shared with the caller, so its format is saved here and put back after the loop.
  const std::uint8_t format = scan.format;
  // Plain HTML is chosen only when it is selected and raw HTML is not; every other combination
  // gives raw.
  scan.format = formats.test(format::kHtml) && !formats.test(format::kHtmlRaw) ? format::kHtml : format::kHtmlRaw;
  for (const std::string& page : pages) {
    DosSearchRecord record = entry;
    if (!Get_CHM_Page_Info(page, record.time, record.size)) continue;
    ++count;
    // Cuts the page's path out of "path (page)": two characters before it and one after. For
    // "A.CHM (x.htm)" with a path of 5 characters, that is 5 characters from offset 7, "x.htm".
    const std::string member = page.substr(path.size() + 2, page.size() - path.size() - 3);
    members.Add(page, record, path == name ? page : Make_Container_Member_Name(name, member));
  }
  scan.format = format;
}

void Install_CHM_Pages() {
  DocumentSourceSteps& steps = Document_Source_Steps();
  // The step installed before is captured and still gets every name that is no help file page. A
  // help file page that fails to open gives an empty name and is not passed on.
  steps.extract_container_member = [others = steps.extract_container_member](ReaderState& r,
                                                                             const std::string& name) -> std::string {
    if (Is_Chm_Member_Name(name)) return Open_CHM_Page(name);
    return others ? others(r, name) : std::string();
  };
}

}  // namespace brev::engine
