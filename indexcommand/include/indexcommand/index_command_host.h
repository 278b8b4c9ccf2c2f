// A host of the engine's index commands, as a program that runs them for an
// administrator needs one: an engine instance on the installation's engine
// folder, a window that receives the engine's host records, and a session of
// its own (the document viewer answers the engine through window messages,
// which live in a session). A command runs on the index of a folder, the
// engine's current folder while it runs, as the engine's utilities expect.
//
// One host per process at a time: the engine keeps one current instance.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "indexcommand/open_folder.h"

namespace brev::indexcommand {

class IndexCommandHost {
 public:
  // Each host record the engine sends (the whole 256-byte block) goes to
  // `on_record` while a command runs. Throws std::runtime_error with the
  // engine's message when no instance can be started on the engine folder.
  IndexCommandHost(const std::filesystem::path& engine_folder, std::function<void(std::string_view)> on_record);
  ~IndexCommandHost();
  IndexCommandHost(const IndexCommandHost&) = delete;
  IndexCommandHost& operator=(const IndexCommandHost&) = delete;

  // Runs one command line (Windows-1252 text) on the index in the open
  // folder: empty when it succeeded, else the engine's message. The caller's
  // working folder comes back afterwards.
  std::string Run(const OpenFolder& index_folder, const std::string& command_line);

  // What an indexing run asks its host of each document (the engine's
  // names: Windows-1252, relative ones against the index folder).
  struct DocumentChecks {
    // As the scan lists it, with the POSIX path of the file it is read from
    // (the file the folder walk found, or the container or table holding it;
    // "" for an outside item) and, where the walk is at that file, its mode,
    // owner and group as the walk found them (else nullptr): false leaves it
    // out (and out of the index).
    std::function<bool(const std::string& name, const std::string& found_at, const struct stat* as_walked)> listed;
    // Before the run reads it, with the POSIX path of the file it is read
    // from (as for `listed`): false leaves it unread.
    std::function<bool(const std::string& name, const std::string& file)> reading;
    // For every further file the run opens to read it (a table's memo file,
    // a converter's output), by its POSIX path: false leaves that file
    // unopened and the document unread.
    std::function<bool(const std::string& file)> also_reading;
    // Once it has been read.
    std::function<void()> read_ended;
  };
  // From now on an indexing run takes in and reads a document only when the
  // checks say so; checks without `listed` take in every document again.
  void SetDocumentChecks(DocumentChecks checks);

  // Asks the running command to stop at its next step (the engine ends an
  // UPDATE without a half-made merge). Safe to call from a record handler.
  void Interrupt();

 private:
  int32_t window_ = 0;
};

}  // namespace brev::indexcommand
