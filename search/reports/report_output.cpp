/*
 * Writes report lines to a text file or a print job, at most one of them at a time. OpenFile and
 * UsePrinter first close whatever was open, and the writing methods act on the one that is set,
 * doing nothing when neither is. Close may be called repeatedly, and the destructor calls it too.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "recordio/recordio_config.h"
#include "reports/report_printer.h"

namespace brev::reports {

struct ReportOutput::State {
  std::FILE* file = nullptr;
  std::unique_ptr<forms::PrintJob> job;
};

ReportOutput::ReportOutput() : state_(std::make_unique<State>()) {}
ReportOutput::~ReportOutput() { Close(); }

bool ReportOutput::ToFile() const { return state_->file != nullptr; }
bool ReportOutput::IsOpen() const { return state_->file != nullptr || state_->job != nullptr; }

bool ReportOutput::OpenFile(const std::string& path) {
  Close();
  // The report holds records: the file gets their mode, also where it
  // replaces one with another mode and whatever the umask leaves.
  const mode_t mode = recordio::RecordFileMode();
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (descriptor < 0) return false;
  fchmod(descriptor, mode);
  state_->file = fdopen(descriptor, "wb");
  // Until fdopen succeeds the descriptor has no other owner; afterwards fclose closes it.
  if (state_->file == nullptr) close(descriptor);
  return state_->file != nullptr;
}

void ReportOutput::UsePrinter(std::unique_ptr<forms::PrintJob> job) {
  Close();
  state_->job = std::move(job);
}

void ReportOutput::SetFont(const std::string& name, double size, bool bold) {
  // Fonts matter to the printer only; a text file ignores them.
  if (state_->job) state_->job->SetFont(name, size, bold);
}

void ReportOutput::Line(const std::string& text) {
  if (state_->file) {
    std::fwrite(text.data(), 1, text.size(), state_->file);
    std::fputs("\r\n", state_->file);
  } else if (state_->job) {
    state_->job->PrintLine(text);
  }
}

void ReportOutput::PageBreak() {
  if (state_->file) std::fputc('\f', state_->file);
  if (state_->job) state_->job->NewPage();
}

void ReportOutput::Close() {
  if (state_->file) std::fclose(state_->file);
  // Cleared so that a second Close does not close the same file again.
  state_->file = nullptr;
  if (state_->job) state_->job->EndDoc();
  state_->job.reset();
}

}  // namespace brev::reports
