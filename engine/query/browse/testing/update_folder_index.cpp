// Indexes a folder of documents the way a site does, for tests that reach the
// engine only as a host does (through libombrel.so):
//   ombrel_update_folder <root> [<engine folder> <rule option>]
//   ombrel_update_folder <root> --automatic
// writes <root>/IDX/TARQ.CFG naming the text files of <root>/DOCS (with the
// rule option, e.g. WYSIWYG, when given, and then the index's formats: the
// rule's format is checked against what detection finds), or every file there
// with its format found by detection among the text, HTML, XML and e-mail
// formats and each document's notes indexed beside it, then runs CREATE and UPDATE there,
// with the engine folder given (where companion libraries are looked for);
// the message lines go to standard error.
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <string>

#include "engine/frame/host_path.h"

#include "engine/frame/engine_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/instances.h"
#include "engine/query/maintenance/index_commands.h"

int main(int argc, char** argv) {
  using namespace brev::engine;
  const bool automatic = argc == 3 && std::string(argv[2]) == "--automatic";
  if (argc != 2 && argc != 4 && !automatic) {
    std::cerr << "usage: ombrel_update_folder <root> [<engine folder> <rule option> | --automatic]\n";
    return 2;
  }
  const std::string option = argc == 4 ? std::string(" ") + argv[3] : std::string();
  if (argc == 4) State().engine_folder = Windows_Path(argv[2]) + "\\";
  // The documents' folder as a rule under its drive: "Z:\\A\\DOCS" is UNDER Z: with A\\DOCS.
  const std::string documents = Windows_Path(std::string(argv[1]) + "/DOCS");
  if (documents.size() < 4 || documents[1] != ':') {
    std::cerr << "no drive holds " << argv[1] << "\n";
    return 2;
  }
  const std::string rule = automatic ? "AUTO " + documents.substr(3) + "\\*.*" : "ASCII " + documents.substr(3) + "\\*.TXT" + option;
  std::ofstream(std::string(argv[1]) + "/IDX/TARQ.CFG", std::ios::binary)
      << "VERSION 6\r\n" << (automatic ? "FORMATS ASCII HTML XML EML\r\nANNOTATIONINDEXING\r\n" : option.empty() ? "" : "FORMATS ASCII\r\n") << "UNDER " << documents.substr(0, 2) << "\r\n" << rule << "\r\n";
  if (chdir((std::string(argv[1]) + "/IDX").c_str()) != 0) {
    std::cerr << "no IDX folder in " << argv[1] << "\n";
    return 2;
  }
  for (const char* command : {"CREATE", "UPDATE"}) {
    Begin_Export_Call();
    Run_Index_Command_Line(command);
    if (!Message_Area_Text().empty()) {
      std::cerr << command << ": " << Message_Area_Text() << "\n";
      return 1;
    }
  }
  return 0;
}
