// Between setjmp and the host's raise nothing with a destructor is alive:
// the jump back runs no destructors. Values changed after setjmp and read
// after the jump are volatile.
#include "guarded_calls.h"

#include <csetjmp>
#include <thread>

#include "plugin_globals.h"

namespace brev::fennick {
namespace {

// Callers fill frame->jump with setjmp before calling this: from here on a raise may jump to it.
void PushFrame(abi::ExceptionFrame* frame) { Core<abi::core::PushFrame>(frame, &abi::Return_To_Frame); }
void PopFrame() { Core<abi::core::PopFrame>(); }

void PrintThreadProc(abi::Handle viewerDoc) { AcroView<abi::acroview::PrintDocument>(viewerDoc); }

}  // namespace

// True means only that nothing was raised; how many words there are is in `count`. After true the
// caller releases the list with ReleaseWordList.
bool GuardedAcquireWordList(abi::Handle finder, std::int32_t page, abi::Handle* words, void* reserved1,
                            void* reserved2, std::int32_t* count, std::int32_t* error) {
  abi::ExceptionFrame frame;
  if (setjmp(frame.jump) == 0) {
    PushFrame(&frame);
    PdModel<abi::pdmodel::AcquireWordList>(finder, page, words, reserved1, reserved2, count);
    PopFrame();
    return true;
  }
  PopFrame();
  *error = Core<abi::core::ErrorCode>();
  return false;
}

bool GuardedCopySelection(abi::Handle viewerDoc, std::int32_t* error) {
  abi::ExceptionFrame frame;
  if (setjmp(frame.jump) == 0) {
    PushFrame(&frame);
    AcroView<abi::acroview::CopySelection>(viewerDoc);
    PopFrame();
    return true;
  }
  PopFrame();
  *error = Core<abi::core::ErrorCode>();
  return false;
}

// Makes an item whose callback runs `procedure` and puts it last in the named menu. A result of 0
// with `error` unchanged means the menu or the item could not be had without a raise.
abi::Handle AddMenuItem(const char* menuName, const char* title, const char* itemName,
                        abi::MenuExecuteProc procedure, std::int32_t* error) {
  abi::ExceptionFrame frame;
  // Starting from 0, these tell the raise path how far the work got: a raise before the menu is
  // acquired leaves nothing to release, and one after NewMenuItem still returns the item.
  volatile abi::Handle menu = 0;
  volatile abi::Handle item = 0;
  if (setjmp(frame.jump) == 0) {
    PushFrame(&frame);
    const abi::Handle bar = AcroView<abi::acroview::MenuBar>();
    if (bar) menu = AcroView<abi::acroview::AcquireMenu>(bar, menuName);
    if (!menu) {
      // The frame is a local variable, so it must be popped before every return; the host would
      // otherwise keep a pointer into a dead stack frame.
      PopFrame();
      return 0;
    }
    item = AcroView<abi::acroview::NewMenuItem>(title, itemName, abi::Handle{0}, 0, 0, 0, abi::Handle{0},
                                                Globals().extensionId);
    if (item) {
      const abi::Handle callback =
          Core<abi::core::MakeCallback>(Globals().extensionId, reinterpret_cast<void*>(procedure));
      AcroView<abi::acroview::SetExecuteProc>(item, callback, static_cast<void*>(nullptr));
      AcroView<abi::acroview::AddMenuItem>(menu, item, abi::kMenuPositionLast);
    }
    AcroView<abi::acroview::ReleaseMenu>(menu);
    PopFrame();
    return item;
  }
  PopFrame();
  *error = Core<abi::core::ErrorCode>();
  // The raise skipped the release above, so the acquired menu is given back here.
  if (menu) AcroView<abi::acroview::ReleaseMenu>(menu);
  return item;
}

void StartPrintThread(abi::Handle viewerDoc) {
  try {
    // Detached at once, because destroying a joinable std::thread ends the program. The handle is
    // copied into the thread, which therefore needs nothing from this stack frame.
    std::thread(PrintThreadProc, viewerDoc).detach();
  } catch (const std::system_error&) {
    // No thread: the request was answered already and nothing is reported.
  }
}

}  // namespace brev::fennick
