// Helpers for tests: the trace written to a file of the test's own, with one
// channel on, for as long as the capture lives (link brevtrace).
#pragma once

#include <filesystem>
#include <string>

#include "testsupport/files.h"
#include "testsupport/temp_dir.h"
#include "trace.h"

namespace brev::testsupport {

class TraceCapture {
 public:
  explicit TraceCapture(short channel) {
    TRACE_Init();
    TRACE_Enable(channel, -1);
  }
  ~TraceCapture() { TRACE_Stop(); }
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  // The lines written so far.
  std::string Text() const { return ReadFileBytes(file_); }

 private:
  TempDir dir_;
  std::filesystem::path file_ = dir_ / "trace.trc";
  ScopedEnv env_{"BREVWIN_TRACE_FILE", file_.string()};
};

}  // namespace brev::testsupport
