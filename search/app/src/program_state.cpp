/*
 * Holds the state the program's forms share and gives two ways out: an exception that Main turns
 * into an exit code, and a request that stops the event loop.
 */
#include "app/program_state.h"

#include <QCoreApplication>

#include "core/unreachable_records.h"
#include "forms/run_time_error.h"

namespace brev::app {

int16_t NextFormConnection = 0;
std::string ExtendedSearchKey;
int16_t ToDoLoading = 0;
int16_t ExtendedFileMetadata = 0;
int16_t ExtendedDocumentMetadata = 0;
C00SwitchSet C00Switches;

namespace {
bool g_quit_requested = false;
}

void EndProgram(int exit_code) { throw ProgramEnd{exit_code}; }

void QuitProgram() {
  // The flag outlasts this call, so a quit asked for before the loop runs makes Main return 0
  // instead of entering it.
  g_quit_requested = true;
  if (QCoreApplication::instance() != nullptr) QCoreApplication::exit(0);
}

bool QuitRequested() { return g_quit_requested; }
void ResetQuitRequest() { g_quit_requested = false; }

core::RunTimeErrorInfo ErrorInfo(const std::exception& error) {
  if (const auto* failed = dynamic_cast<const core::RecordReadError*>(&error))
    return {forms::ErrorNumberOf(error), failed->Told(), true};
  return {forms::ErrorNumberOf(error), error.what()};
}

}  // namespace brev::app
