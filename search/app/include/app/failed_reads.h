// Reads that failed (core::RecordReadError), told by the window that made
// them in one way (core::TellFailedRead): "Error #94 while reading FILE rec."
// and, while the records cannot be reached, the record library's reason
// after it (the message completion adds it). Never as a record that is not
// there, an empty list or a run-time error of the window.
//
// The form runtime tells a failed read of any handler that leaves it
// untrapped (core::InstallFormServices hands it the telling): a handler
// needs TellingFailedReads only where it must undo what it left looking read
// (a list cut short) or go on once the failure is told.
#pragma once

#include <functional>

#include "core/unreachable_records.h"
#include "forms/form.h"

namespace brev::app {

// The message box of a read that failed.
void TellFailedRead(const core::RecordReadError& error);

// Runs an event's handler of `window`. A read that failed in it ends the
// handler: `undo` empties what it left looking read (a list cut short), the
// window is enabled again with the default pointer, and the failure is told.
// False then.
bool TellingFailedReads(forms::Form& window, const std::function<void()>& handler,
                        const std::function<void()>& undo = {});

}  // namespace brev::app
