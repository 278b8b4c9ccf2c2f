/*
 * Routes the engine's functions through one replaceable table. Engine() gives the table in use,
 * which starts as a copy of the real one; UseEngine swaps it and returns the previous table, so
 * that the caller can put it back.
 */
#include "fulltext/engine_calls.h"

#include "engine/frame/window_message_link.h"

namespace brev::fulltext {

namespace {
EngineCalls& InUse() {
  static EngineCalls calls = RealEngine();
  return calls;
}
}  // namespace

const EngineCalls& RealEngine() {
  static const EngineCalls real{
      ::Init_Instance,        ::Close_Instance,       ::Open_Database,           ::Close_Database,
      ::Tarq_Multiplex,       ::Perform_Find,         ::Perform_English_Find,    ::Sort_Documents,
      ::Get_Document_Record,  ::Open_Document,        ::Get_Document_Line,       ::Get_Line_With_Hit_After,
      ::Get_Line_With_Hit_Before, ::Close_Document,       ::WYSIWYG_Multiplex,
  };
  return real;
}

const EngineCalls& Engine() { return InUse(); }

EngineCalls UseEngine(const EngineCalls& calls) {
  EngineCalls previous = InUse();
  InUse() = calls;
  return previous;
}

void ConnectEngineToWindows() {
  // The static's initializer makes the connection once, however often this is called.
  static const bool connected = [] {
    engine::Use_Window_Messages();
    return true;
  }();
  (void)connected;
}

}  // namespace brev::fulltext
