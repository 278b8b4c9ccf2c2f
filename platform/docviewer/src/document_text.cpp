#include "document_text.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "codepage/codepage.h"
#include "docviewer/viewer_interface.h"
#include "htmlexport/html_export_server.h"

namespace brev::docviewer {
namespace fs = std::filesystem;
namespace {

// pdftotext reads a PDF in well under a second; the cap stops one that hangs.
constexpr std::chrono::seconds kPdfTextCap{90};

std::optional<std::string> Read_File(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Text files are shown as they are: no NUL and no other control bytes than
// tabs, line ends and form feeds, and not a document the office suite lays
// out (RTF, HTML).
bool Is_Plain_Text(const std::string& bytes) {
  if (bytes.starts_with("{\\rtf")) return false;
  const auto first = bytes.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && bytes[first] == '<') return false;
  return std::none_of(bytes.begin(), bytes.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 32 && b != '\t' && b != '\r' && b != '\n' && b != '\f';
  });
}

using Arguments_In = std::function<std::vector<std::string>(const fs::path& folder)>;

// Runs a converter, for at most `cap`, into a private folder and reads the
// file it wrote there.
std::optional<std::string> Run_Into_Folder(const Arguments_In& arguments, const std::string& output_name,
                                           std::chrono::milliseconds cap) {
  std::string folder = (fs::temp_directory_path() / "brevkvtext.XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return std::nullopt;
  const std::vector<std::string> argv = arguments(folder);
  std::optional<std::string> text;
  if (!argv.empty()) {
    const htmlexport::Run_Outcome outcome = htmlexport::Run_With_Time_Cap(argv, cap);
    if (outcome.result == htmlexport::Run_Result::kExited && outcome.exit_code == 0)
      text = Read_File(fs::path(folder) / output_name);
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return text;
}

}  // namespace

Document_Text Text_From_Plain(const std::string& text) {
  Document_Text out;
  std::string& bytes = out.bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r') continue;
    if (c == '\n') {
      // A run of line ends with blank lines among them ends a paragraph:
      // each line of the run ends, and the last end is the paragraph's, so
      // that its blank lines show as they stand in the file.
      std::size_t j = i + 1, blank_lines = 0;
      while (j < text.size() && (text[j] == '\n' || text[j] == '\r' || text[j] == ' ' || text[j] == '\t')) {
        if (text[j] == '\n') ++blank_lines;
        ++j;
      }
      bytes.append(blank_lines, static_cast<char>(kChunkLineEnd));
      bytes.push_back(static_cast<char>(blank_lines > 0 ? kChunkParagraphEnd : kChunkLineEnd));
      if (blank_lines > 0) i = j - 1;
    } else if (c == '\f') {
      if (!bytes.empty() && static_cast<unsigned char>(bytes.back()) > kChunkLineEnd)
        bytes.push_back(static_cast<char>(kChunkParagraphEnd));
      out.page_starts.push_back(static_cast<std::int32_t>(bytes.size()));
    } else {
      bytes.push_back(c < 8 ? ' ' : static_cast<char>(c));
    }
  }
  return out;
}

Document_Text Text_From_Office_Export(const std::string& utf8) {
  std::string_view text = utf8;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  Document_Text out;
  for (const char c : codepage::Utf8ToCp1252(text)) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\r') continue;
    if (b == '\n') {
      out.bytes.push_back(static_cast<char>(kChunkParagraphEnd));
    } else if (b == '\f') {
      out.page_starts.push_back(static_cast<std::int32_t>(out.bytes.size()));
    } else {
      out.bytes.push_back(b < 8 ? ' ' : c);
    }
  }
  return out;
}

std::optional<Document_Text> Read_Document_Text(const std::string& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  const std::optional<std::string> bytes = Read_File(path);
  if (!bytes) return std::nullopt;
  if (Is_Plain_Text(*bytes)) return Text_From_Plain(*bytes);
  const std::string input = fs::absolute(path).string();
  const std::string program = htmlexport::Find_Converter_Program();
  if (!program.empty()) {
    const auto office = [&](const fs::path& folder) {
      return htmlexport::Conversion_Arguments(program, input, (folder / "out").string(),
                                              (folder / "profile").string(), "txt:Text (encoded):UTF8");
    };
    if (std::optional<std::string> exported =
            Run_Into_Folder(office, "out/" + fs::path(path).stem().string() + ".txt", htmlexport::kOfficeSuiteCap))
      return Text_From_Office_Export(*exported);
  }
  if (bytes->starts_with("%PDF")) {
    const auto pdf = [&](const fs::path& folder) {
      return std::vector<std::string>{"pdftotext", "-q", "-enc", "UTF-8", input, (folder / "text.txt").string()};
    };
    if (std::optional<std::string> text = Run_Into_Folder(pdf, "text.txt", kPdfTextCap))
      return Text_From_Plain(codepage::Utf8ToCp1252(*text));
  }
  return std::nullopt;
}

}  // namespace brev::docviewer
