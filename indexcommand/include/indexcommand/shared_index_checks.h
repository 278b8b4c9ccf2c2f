// What a run over a shared index asks of each document (index_readers.h), as
// the engine's filter hook brings it: as the scan lists it, and again before
// the run reads it, with every further file the run opens to read it. The
// engine names the file a document is read from (the document, or the
// container or table that holds it), taking the name apart as its readers
// do. The read is the one that counts: each file is checked as it is
// opened, and the engine reads the very file checked (its name pinned to the
// open descriptor while the document is read, paths/pinned_files.h), so a
// name changed between the scan and the read is passed over. The scan's look
// at an unchanged document, which decides whether it stays in the index,
// takes the POSIX path the engine's folder walk found, and checks each
// folder's chain from the root once per run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "indexcommand/index_readers.h"
#include "ipcstore/unique_fd.h"
#include "paths/pinned_files.h"

namespace brev::indexcommand {

class SharedIndexChecks {
 public:
  // `passed_over` shows a line for each document passed over, with why.
  SharedIndexChecks(IndexReaders readers, std::function<void(const std::string& line)> passed_over);

  // As the scan lists the document of the engine's name; `found_at` is the
  // POSIX path of the file it is read from, "" when none.
  bool Listed(const std::string& name, const std::string& found_at);
  // Before the run reads it from `file` (a POSIX path, "" when none): true
  // with the file checked, open and pinned until ReadEnded.
  bool Reading(const std::string& name, const std::string& file);
  // A further file the run opens to read the same document: checked, open
  // and pinned the same way.
  bool AlsoReading(const std::string& file);
  void ReadEnded();

  // Runs once, just before the first document is read (a test's hook).
  void BeforeFirstRead(std::function<void()> hook) { before_first_read_ = std::move(hook); }

 private:
  bool PassedOver(const std::string& name, const std::string& why);
  // Why the file named in the folder last walked is closed to the readers.
  std::string WhyNotInFolder(const std::string& name, const std::string& path);

  IndexReaders readers_;
  std::function<void(const std::string&)> passed_over_;
  std::function<void()> before_first_read_;
  // The folder of the last file the scan listed, its chain checked.
  std::string folder_;
  IndexReaders::Opened folder_open_;
  // Opens and pins the file the run reads; "" when done, else why not.
  std::string Hold(const std::string& file);

  // The document the run reads now, and the files it reads it from, each
  // pinned to its descriptor (a pin goes before its descriptor).
  struct HeldFile {
    ipcstore::UniqueFd file;
    paths::PinnedFile pin;
  };
  std::string reading_;
  std::vector<HeldFile> held_;
};

}  // namespace brev::indexcommand
