// What a run over a shared index asks of each document (index_readers.h), as
// the engine's filter hook brings it: as the scan lists it, and again before
// the run reads it, with every further file the run opens to read it. The
// engine names the file a document is read from (the document, or the
// container or table that holds it), taking the name apart as its readers
// do. The read is the one that counts: each file is checked as it is
// opened, and the engine reads the very file checked (its name pinned to the
// open descriptor while the document is read, paths/pinned_files.h), so a
// name changed between the scan and the read is passed over.
//
// A folder's chain from the root is checked once a run, not once a file: the
// folders met last are kept open (as found, through descriptors), and a file
// in one of them is opened and judged in that folder. The scan's look at an
// unchanged document, which decides whether it stays in the index, takes the
// POSIX path the engine's folder walk found; a table's records, an archive's
// members and a mail file's messages read one file's folder again and again.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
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
  // POSIX path of the file it is read from, "" when none, and `as_walked`
  // its mode, owner and group as the engine's walk found them in that
  // folder (nullptr when the walk is not at that file).
  bool Listed(const std::string& name, const std::string& found_at, const struct stat* as_walked = nullptr);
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

  // The file at the POSIX path judged as every reader would reach it
  // (IndexReaders::Open), its folder's chain taken from those checked; with
  // `open`, held open (O_PATH) when readable. `as_walked`: what the engine's
  // walk found of it, looked at no more.
  IndexReaders::Opened OpenChecked(const std::string& path, bool open, const struct stat* as_walked = nullptr);
  // The folder at the POSIX path, its chain checked once while it is kept.
  const IndexReaders::Opened& CheckedFolder(const std::string& path);
  // Opens and pins the file the run reads; "" when done, else why not.
  std::string Hold(const std::string& file);

  IndexReaders readers_;
  std::function<void(const std::string&)> passed_over_;
  std::function<void()> before_first_read_;
  // The folders met last, the latest first, each with its chain checked.
  struct CheckedFolderEntry {
    std::string path;
    IndexReaders::Opened opened;
  };
  std::vector<CheckedFolderEntry> folders_;
  // The files read last and found readable, the latest first, open: a file
  // is judged once a run while it is kept.
  struct KeptFile {
    std::string path;
    std::shared_ptr<const ipcstore::UniqueFd> file;
  };
  std::vector<KeptFile> files_;
  // The file the scan listed a document of last, and why it is closed ("").
  std::pair<std::string, std::string> last_listed_;

  // The document the run reads now, and the files it reads it from, each
  // pinned to its descriptor (a pin goes before its descriptor).
  struct HeldFile {
    std::shared_ptr<const ipcstore::UniqueFd> file;
    paths::PinnedFile pin;
  };
  std::string reading_;
  std::vector<HeldFile> held_;
};

}  // namespace brev::indexcommand
