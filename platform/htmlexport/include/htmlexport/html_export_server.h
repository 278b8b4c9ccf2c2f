// The HTML export server: turns a document of any format the office suite
// reads into an HTML file with its pictures beside it, through LibreOffice
// run headless (no window, no shell, a private profile, a time cap).
//
// The object keeps the properties its callers set and converts on
// ConvertFileToFile; 0 is success, anything else failure.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace brev::htmlexport {

// How long any run of the office suite may take. Alone a conversion takes a
// few seconds, most of them the suite's start with a fresh profile; on a
// machine three times busier than it has cores it took up to two minutes.
// The cap stops a suite that hangs, never a slow one.
inline constexpr std::chrono::seconds kOfficeSuiteCap{300};

// The program that converts, looked up on PATH; empty when none is there.
std::string Find_Converter_Program();

// The argument vector of one conversion: headless, the private profile, the
// export filter (HTML unless another target is named), the output folder,
// and the input as a file argument that never reads as an option.
std::vector<std::string> Conversion_Arguments(const std::string& program, const std::string& input,
                                              const std::string& output_folder, const std::string& profile_folder,
                                              const std::string& target = "html");

enum class Run_Result { kExited, kNotStarted, kTimedOut };
struct Run_Outcome {
  Run_Result result = Run_Result::kNotStarted;
  int exit_code = -1;
};

// Runs argv[0] with argv, in its own process group, waiting at most `cap`;
// a run past the cap is killed with its whole group.
Run_Outcome Run_With_Time_Cap(const std::vector<std::string>& argv, std::chrono::milliseconds cap);

// True when the converter program is installed and answers its version.
bool Converter_Runs();

class Html_Export_Server {
 public:
  // ConvertFileToFile's answers.
  enum : int {
    kConverted = 0,
    kNoConverter = 1,      // no converter program, or no source file
    kNoProfile = 2,        // no private profile folder could be made
    kFailed = 3,           // the converter failed
    kNotWritten = 4,       // it wrote no HTML file
    kTimedOut = 5,         // it was still converting at its cap, and was ended
  };

  std::string pszKeyViewDir;  // kept; the converter needs no filter folder
  std::string pszInputFile;   // host path of the source
  std::string pszPicURL;      // kept; pictures are written beside the HTML file
  std::chrono::milliseconds cap = kOfficeSuiteCap;

  // Settings files are accepted and not read: the converter's HTML export
  // has no settings of that form.
  void UpdateFromIniFile(const std::string& settings_file) { settings_file_ = settings_file; }
  // Converts pszInputFile into `output_file` (a host path in a folder the
  // caller owns); kConverted (0) on success.
  int ConvertFileToFile(const std::string& output_file);

 private:
  std::string settings_file_;
};

}  // namespace brev::htmlexport
