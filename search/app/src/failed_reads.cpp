/*
 * Runs a handler and turns a failed record read into a message, after the optional undo step, and
 * a false result; other exceptions pass through.
 */
#include "app/failed_reads.h"

#include "core/form_helpers.h"

namespace brev::app {

void TellFailedRead(const core::RecordReadError& error) { core::TellFailedRead(nullptr, error); }

bool TellingFailedReads(forms::Form& window, const std::function<void()>& handler,
                        const std::function<void()>& undo) {
  try {
    handler();
    return true;
  } catch (const core::RecordReadError& error) {
    if (undo) undo();
    core::TellFailedRead(&window, error);
    return false;
  }
}

}  // namespace brev::app
