/*
 * Converts a document by running soffice as a child process under a time cap. ConvertFileToFile
 * finds the program on PATH, builds its arguments, runs it with a private profile folder, and
 * renames what it wrote to the name the caller asked for. Nothing is cached between calls, so PATH
 * is searched anew for each conversion.
 */
#include "htmlexport/html_export_server.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace brev::htmlexport {
namespace fs = std::filesystem;

std::string Find_Converter_Program() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::stringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty() || folder[0] != '/') continue;  // only absolute folders
    const fs::path candidate = fs::path(folder) / "soffice";
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

std::vector<std::string> Conversion_Arguments(const std::string& program, const std::string& input,
                                              const std::string& output_folder, const std::string& profile_folder,
                                              const std::string& target) {
  return {program,
          "--headless",
          "--norestore",
          "--nologo",
          "-env:UserInstallation=file://" + profile_folder,
          "--convert-to",
          target,
          "--outdir",
          output_folder,
          // The program knows no end of options: a relative name is made to
          // start with "./" so that it is never read as one.
          input.empty() || input[0] == '/' ? input : "./" + input};
}

bool Converter_Runs() {
  const std::string program = Find_Converter_Program();
  if (program.empty()) return false;
  const Run_Outcome outcome = Run_With_Time_Cap({program, "--headless", "--version"}, kOfficeSuiteCap);
  return outcome.result == Run_Result::kExited && outcome.exit_code == 0;
}

int Html_Export_Server::ConvertFileToFile(const std::string& output_file) {
  const std::string program = Find_Converter_Program();
  if (program.empty() || pszInputFile.empty() || !fs::is_regular_file(pszInputFile)) return kNoConverter;
  const fs::path output(output_file);
  const fs::path folder = output.parent_path();
  std::string profile = (fs::temp_directory_path() / "brevhtmprofile.XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so from here on `profile` holds the real folder name.
  if (mkdtemp(profile.data()) == nullptr) return kNoProfile;
  const Run_Outcome outcome =
      Run_With_Time_Cap(Conversion_Arguments(program, pszInputFile, folder.string(), profile), cap);
  std::error_code ignored;
  // The profile goes before the outcome is looked at, so failed and timed out runs remove it too;
  // an error here does not spoil a good conversion.
  fs::remove_all(profile, ignored);
  // Asked first, because the next test would count a timed out run as kFailed.
  if (outcome.result == Run_Result::kTimedOut) return kTimedOut;
  if (outcome.result != Run_Result::kExited || outcome.exit_code != 0) return kFailed;
  // The converter is told only a folder and picks the name itself: /in/letter.doc becomes
  // letter.html there. If it wrote nothing, the rename fails, which gives kNotWritten even after
  // exit code 0.
  const fs::path written = folder / (fs::path(pszInputFile).stem().string() + ".html");
  std::error_code error;
  fs::rename(written, output, error);
  return error ? kNotWritten : kConverted;
}

}  // namespace brev::htmlexport
