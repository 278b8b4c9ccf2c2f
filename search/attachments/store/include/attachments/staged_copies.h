// A file on its way into the component store. It is written beside its
// stored name under a hidden name that says what it is for,
//   ".staging.<document>-<attachment>-<version>.<stored file name>.XXXXXX",
// which no index run scans, through the descriptor that made it (a name that
// a member of a shared folder's group swapped for a FIFO or another file is
// never written or read through), and it keeps that descriptor locked while
// its process lives. Its writer gives it the stored name once the write's
// transaction committed, or removes it when the transaction failed.
//
// A writer killed between those steps leaves its hidden file unlocked. The
// next reader of that attachment's versions finishes it: a hidden file whose
// stored name a component record names and that is not there yet takes that
// name; one no record names is removed once it is old. A locked one belongs
// to a check-in still running and is left alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "attachments/component_entry.h"
#include "files/held_folder.h"

namespace brev::attachments {

// What a staged file is for: the component's key and its stored name.
struct StagedFor {
  int32_t document = 0;
  int16_t attachment = 0;
  int16_t version = 0;
  std::string stored_name;  // "<folder>\<file>"
};

class StagedFile {
 public:
  // Makes the hidden file in `folder` (POSIX) with `mode`, locked; false
  // when it cannot be made (`error` says why).
  bool Make(const std::string& folder, const StagedFor& what, unsigned mode, std::string* error);
  StagedFile() = default;
  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&& other) noexcept;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  // Removes the hidden file unless it was placed.
  ~StagedFile();

  // Copies the source's bytes in through the descriptor.
  bool WriteFrom(const std::string& source_posix);
  // Gives the file written the name `target` in its folder: the hidden name
  // is renamed there (at the folder's descriptor) when it still holds this
  // very file, else its bytes are copied from the descriptor into a new file
  // there. False when neither can be done.
  bool Place(const std::string& target);
  // Removes the hidden file, when its name still holds this very file.
  void Discard();
  // Leaves the hidden file, unlocked, for the next reader of its
  // attachment's versions to finish (a commit went through that names it).
  void Leave();

 private:
  bool CopyOutTo(const std::string& target) const;
  void Close();
  files::HeldFolder folder_;
  int descriptor_ = -1;
  std::string name_;
};

// Finishes or sweeps what killed check-ins left beside the components'
// stored files (the folders of `components`, all of one document's
// attachment): see above. A check-in's test switch may stop the program
// between its steps: PauseAtCheckInStep.
void FinishStagedCopies(int32_t document, const std::vector<ComponentEntry>& components);

// Under the test switch, with BREVWIN_CHECK_IN_PAUSE naming `step`, the
// program stops itself there (SIGSTOP), so that a test can kill it between
// two steps of a check-in. Nothing otherwise.
void PauseAtCheckInStep(const char* step);

}  // namespace brev::attachments
