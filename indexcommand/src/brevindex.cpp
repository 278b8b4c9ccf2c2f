// brevindex: runs one of the full-text engine's index commands on the index
// of a records database, as an administrator types them (UPDATE, ADD,
// PREVIEW DETAIL, LIST ALPHA, STATS, SUPPORT CHECK ...). The command's lines
// go to the standard output as they come, its progress to the standard
// error; the exit status is 0 when the engine reports no error, 1 with the
// engine's message when it does, 2 for a wrong command line.
//
//   brevindex [--installation DIR] DATABASE COMMAND [WORD...]
//   brevindex [--installation DIR] --folder INDEX-FOLDER COMMAND [WORD...]
//
// DIR defaults to the folder above the program folder. An interrupt or a
// stop (SIGINT, SIGTERM) ends the command at its next step, leaving the
// index as its last finished step left it. Over an index that others may
// change, documents they could not read are passed over (index_readers.h).
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "indexcommand/command_output.h"
#include "indexcommand/host_records.h"
#include "indexcommand/index_command_host.h"
#include "indexcommand/index_readers.h"
#include "indexcommand/index_location.h"
#include "indexcommand/shared_index_checks.h"
#include "paths/paths.h"
#include "paths/private_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace brev::indexcommand;

volatile std::sig_atomic_t g_stop_asked = 0;

void AskToStop(int) { g_stop_asked = 1; }

struct Arguments {
  fs::path installation;
  bool installation_named = false;
  std::optional<fs::path> folder;
  std::string database;
  std::vector<std::string> command;
};

int Usage(const char* program) {
  std::cerr << "usage: " << program << " [--installation DIR] DATABASE COMMAND [WORD...]\n"
            << "       " << program << " [--installation DIR] --folder INDEX-FOLDER COMMAND [WORD...]\n"
            << "COMMAND is an index command of the full-text engine: UPDATE, ADD, PREVIEW [DETAIL], LIST [ALPHA|REVERSE],\n"
            << "FREQ, STATS, COMMON, VERSION, CREATE, REINDEX, REBUILD, OPTIMIZE, SUPPORT CHECK ...\n";
  return 2;
}

std::optional<Arguments> Parse(int argc, char** argv) {
  Arguments arguments;
  arguments.installation = fs::path(brev::paths::ProgramFolder()).parent_path();
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return std::nullopt;
    if (option == "--installation") {
      arguments.installation = argv[++i];
      arguments.installation_named = true;
    } else if (option == "--folder") {
      arguments.folder = fs::path(argv[++i]);
    } else {
      return std::nullopt;
    }
  }
  if (!arguments.folder) {
    if (i >= argc) return std::nullopt;
    arguments.database = argv[i++];
  }
  for (; i < argc; ++i) arguments.command.emplace_back(argv[i]);
  if (arguments.command.empty()) return std::nullopt;
  return arguments;
}

// The words as one command line of the engine's: a word with a blank stays
// one word in double quotes.
std::string CommandLine(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    const std::string text = brev::codepage::Utf8ToCp1252(word);
    line += text.find(' ') == std::string::npos ? text : "\"" + text + "\"";
  }
  return line;
}

// The user's private folder, where a run over a shared index keeps what it
// extracts to read, goes with the command when nothing is left in it.
struct UserTempFolderLeft {
  ~UserTempFolderLeft() { brev::paths::RemoveUserTempFolderWhenEmpty(); }
};

// The command line that names the same index again, a command to be added.
std::string SameIndex(const char* program, const Arguments& arguments) {
  std::string line = program;
  if (arguments.installation_named) line += " --installation " + arguments.installation.string();
  return line + (arguments.folder ? " --folder " + arguments.folder->string() : " " + arguments.database);
}

}  // namespace

int main(int argc, char** argv) {
  const UserTempFolderLeft leave_temp_folder;
  const std::optional<Arguments> arguments = Parse(argc, argv);
  if (!arguments) return Usage(argv[0]);
  const std::string line = CommandLine(arguments->command);
  const std::string what = arguments->folder ? arguments->folder->string() : arguments->database;
  try {
    const IndexPlace place = arguments->folder ? FolderIndex(arguments->installation, *arguments->folder)
                                               : DatabaseIndex(arguments->installation, arguments->database);
    CommandOutput output(std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
    std::optional<SharedIndexChecks> checks;  // outlives the host, which may ask it to the end
    IndexCommandHost* running = nullptr;
    bool stop_passed_on = false;
    IndexCommandHost host(place.engine_folder, [&](std::string_view block) {
      output.Take(DecodeHostRecord(block));
      // The engine hears the stop between its steps, through its records.
      if (g_stop_asked && running != nullptr && !stop_passed_on) {
        stop_passed_on = true;
        running->Interrupt();
      }
    });
    running = &host;
    if (const std::optional<IndexReaders> readers = IndexReaders::OfIndexFolder(place.index.fd())) {
      // Each document passed over is shown with why among the command's lines.
      checks.emplace(*readers, [&output](const std::string& text) {
        HostRecord line;
        line.kind = HostRecord::Kind::kMessageLine;
        line.text = text;
        output.Take(line);
      });
#ifdef BREVINDEX_TEST_HOOKS
      // The tests' stand-in for another member acting between the scan and the read.
      if (const char* command = std::getenv("BREVINDEX_BEFORE_FIRST_READ"))
        checks->BeforeFirstRead([command] { [[maybe_unused]] const int status = std::system(command); });
#endif
      host.SetDocumentChecks({[&checks](const std::string& name, const std::string& found_at,
                                        const struct stat* as_walked) {
                                return checks->Listed(name, found_at, as_walked);
                              },
                              [&checks](const std::string& name, const std::string& file) {
                                return checks->Reading(name, file);
                              },
                              [&checks](const std::string& file) { return checks->AlsoReading(file); },
                              [&checks] { checks->ReadEnded(); }});
    }
    std::signal(SIGINT, AskToStop);
    std::signal(SIGTERM, AskToStop);
    const std::string message = host.Run(place.index, line);
    output.Finish();
    if (!message.empty()) {
      std::cerr << argv[0] << ": " << ShownSafely(what) << ": " << ShownSafely(brev::codepage::Cp1252ToUtf8(line))
                << ": " << ShownSafely(brev::codepage::Cp1252ToUtf8(message)) << "\n";
      if (const std::string next = NextStepAfter(message, SameIndex(argv[0], *arguments)); !next.empty())
        std::cerr << argv[0] << ": " << ShownSafely(next) << "\n";
      return 1;
    }
  } catch (const std::exception& error) {
    std::cerr << argv[0] << ": " << ShownSafely(what) << ": " << ShownSafely(error.what()) << "\n";
    return 1;
  }
  return 0;
}
