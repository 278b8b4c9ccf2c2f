// The full-text engine's part of an installation laid out over the sample:
//   <installation>/TARQ/               the engine folder, with the PDF module
//   <installation>/OS.DAZ              tells the programs the full-text index is there
//   <installation>/MISC/TARQ/<NAME>/   the engine database of records database NAME
// Each engine database is built by the engine's own indexing (CREATE, then
// UPDATE, through the same host as the administrator's index command) over
// the stored components of the database's image folder, where they lie, so
// that every workstation that reaches the data folder reads them. Its
// TARQ.CFG also takes in what is stored there later: the index command's
// UPDATE adds the versions checked in since (brevindex).
#pragma once

#include <string>
#include <vector>

namespace brev::sample {

struct EngineDatabaseOptions {
  std::string installation;  // POSIX folder above the program folder
  std::string data_root;     // POSIX folder holding the sample's data/ and images/
  bool recreate = false;     // rebuild engine databases that are already there
};

struct BuiltEngineDatabase {
  std::string name;   // the records database's
  int documents = 0;  // the documents its index took in
};

// Builds the engine databases that are missing (every one with `recreate`)
// and returns those built. Throws std::runtime_error naming the database and
// the engine's message when indexing fails, or when the index took in none
// of the files stored in the image folder; nothing half-built stays.
std::vector<BuiltEngineDatabase> CreateEngineDatabases(const EngineDatabaseOptions& options);

}  // namespace brev::sample
