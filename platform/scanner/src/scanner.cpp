/*
 * Keeps the program's one scanner, made on first use and replaceable, and feeds finished lists of
 * scan events to its listener. The scripted scanner replays prepared events along the same
 * delivery path as a SANE scan.
 */
#include "scanner/scanner.h"

#include <QTimer>

#include <vector>

#include "scanner/source_dialog.h"

namespace brev::scanner {

// Hands the events to the scanner's listener one at a time from the event
// loop, as a device would deliver them.
void DeliverEvents(Scanner& scanner, std::vector<ScanEvent> events) {
  auto queue = std::make_shared<std::vector<ScanEvent>>(std::move(events));
  auto step = std::make_shared<std::function<void(size_t)>>();
  *step = [&scanner, queue, step](size_t next) {
    if (next >= queue->size()) return;
    if (scanner.events) scanner.events((*queue)[next]);
    // The next event is queued only after the listener has returned, which keeps the order and
    // lets the event loop run in between.
    QTimer::singleShot(0, [step, next] { (*step)(next + 1); });
  };
  QTimer::singleShot(0, [step] { (*step)(0); });
}

namespace {

std::unique_ptr<Scanner>& Installed() {
  static std::unique_ptr<Scanner> scanner;
  return scanner;
}

}  // namespace

Scanner& ProgramScanner() {
  if (!Installed()) {
    Installed() = MakeSaneScanner();
    Installed()->choose_source = [](const std::vector<std::string>& sources) {
      return ChooseSourceInDialog(sources, Installed()->SourceName(0));
    };
  }
  return *Installed();
}

// After a null is installed, the next ProgramScanner call makes a SANE scanner again.
std::unique_ptr<Scanner> SetProgramScanner(std::unique_ptr<Scanner> scanner) {
  std::unique_ptr<Scanner> previous = std::move(Installed());
  Installed() = std::move(scanner);
  return previous;
}

void ScriptedScanner::Acquire(bool) {
  ++acquisitions_;
  // The script is used up: a second Acquire without a new one delivers just the end, with error 0.
  std::vector<ScanEvent> events = std::move(script_);
  script_.clear();
  events.push_back({kAcquisitionEnded, end_error_, {}});
  end_error_ = 0;
  DeliverEvents(*this, std::move(events));
}

}  // namespace brev::scanner
