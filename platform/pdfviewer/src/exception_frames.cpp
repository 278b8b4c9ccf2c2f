/*
 * Links the plug-in's frames into a chain per thread and jumps to the innermost one when an entry
 * fails. Failures scripted by tests sit apart, in one map for the whole process under a mutex, and
 * each is handed out once.
 */
#include "exception_frames.h"

#include <map>
#include <mutex>
#include <utility>

namespace brev::pdfviewer {
namespace {

thread_local abi::ExceptionFrame* innermost = nullptr;
thread_local std::int32_t handled_error = 0;

std::mutex scripted_mutex;
std::map<std::pair<TableId, std::uint32_t>, std::int32_t>& Scripted() {
  static std::map<std::pair<TableId, std::uint32_t>, std::int32_t> raises;
  return raises;
}

}  // namespace

void Push_Frame(abi::ExceptionFrame* frame, abi::RestoreProc restore) {
  if (!frame) return;
  frame->error = 0;
  frame->restore = restore ? restore : abi::Return_To_Frame;
  frame->outer = innermost;
  innermost = frame;
}

// A pop with no frame on the thread does nothing.
void Pop_Frame() {
  if (innermost) innermost = innermost->outer;
}

std::int32_t Handled_Error() { return handled_error; }

// The code is stored for Handled_Error and in the frame before the jump, as `restore` doesn't come
// back.
void Raise_If_Framed(std::int32_t code) {
  abi::ExceptionFrame* frame = innermost;
  if (!frame) return;
  handled_error = code;
  frame->error = code;
  frame->restore(frame);
}

void Script_Raise(TableId table, std::uint32_t entry, std::int32_t code) {
  std::lock_guard lock(scripted_mutex);
  // Scripting the same entry again replaces its code.
  Scripted()[{table, entry}] = code;
}

std::int32_t Take_Scripted_Raise(TableId table, std::uint32_t entry) {
  std::lock_guard lock(scripted_mutex);
  auto found = Scripted().find({table, entry});
  if (found == Scripted().end()) return 0;
  const std::int32_t code = found->second;
  Scripted().erase(found);
  return code;
}

}  // namespace brev::pdfviewer
