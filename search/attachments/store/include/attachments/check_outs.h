// What a window hands the version control for a check-out, a cancelled
// check-out or a check-in of one version, and what it gets back to show.
// The operations themselves are VersionControl's (version_control.h); each
// decides on the version's VERS record re-read under its lock, writes the
// window's areas and the database together, and leaves both as they were
// when the database refused the write.
#pragma once

#include <cstdint>
#include <string>

#include "attachments/work_area_entries.h"

namespace brev::attachments {

// The window acting: its attachment and the version and component areas it
// pushed. A change is written into area 0, area 1 and these.
struct VersionWindow {
  int16_t attachment_no = 0;
  int16_t version_area = 0;
  int16_t component_area = 0;
};

enum class CheckOutResult {
  kDone,
  // Another workstation changed the attachment's versions: the areas hold
  // them as stored now, and the user's choice rested on the list as it was.
  kVersionsChanged,
  // The version's check-out is not the one the window listed; `version`
  // holds it as stored, and so do the window's areas.
  kCheckOutChanged,
  // Another workstation holds the version's record (`status`).
  kHeldElsewhere,
  // The versions' records could not be read (`status`).
  kUnread,
  // A check-in: version `newest` was stored after the copy was checked out.
  kNewerVersion,
  // A check-out: the version's file could not be copied (`error`).
  kNotCopied,
  // The database did not take the write (`status`; 0 when the user has been
  // told already, by the write-back's own message).
  kNotWritten,
};

struct CheckOutOutcome {
  CheckOutResult result = CheckOutResult::kDone;
  int16_t status = 0;
  std::string error;
  // The version acted on: as written, or as stored now.
  VersionEntry version;
  // A check-in's new version.
  VersionEntry added;
  int16_t newest = 0;
  // The window's rows of the attachment changed (read afresh): its list
  // shows them again.
  bool rows_changed = false;
};

}  // namespace brev::attachments
