// The scanner behind the viewer's scanning control: a selected source, the
// acquisition settings the caller sets before a scan, and the events of an
// acquisition, delivered from the program's event loop after Acquire has
// returned: kind 1 (a page is ready, or a page failed with an error code),
// kind 2 (the acquisition ended, with an error code when it failed).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "imaging/image_files.h"

namespace brev::scanner {

inline constexpr int kPageReady = 1;
inline constexpr int kAcquisitionEnded = 2;
inline constexpr int kNoSource = 1;  // error code: no scanner source is available

// The acquisition settings by number. Switches take 0 or 1; a device maps
// each to an option of its own where it has one and passes over the rest.
inline constexpr int kSettingThreshold = 2;   // black-and-white threshold, 0 to 255
inline constexpr int kSettingResolution = 4;  // dots per inch
inline constexpr int kSettingUseFeeder = 11;  // take the pages from the document feeder
inline constexpr int kSettingAllPages = 13;   // with the feeder: scan until it is empty

struct ScanEvent {
  int kind = 0;
  int error = 0;
  imaging::Picture page;  // with kind 1 and error 0
};

class Scanner {
 public:
  virtual ~Scanner() = default;
  // The selected source's name (index 0); empty when none is selected.
  virtual std::string SourceName(int index) const = 0;
  // Whether a source can be used (selected or not).
  virtual bool SourceAvailable() const { return !SourceName(0).empty(); }
  // Lets the user choose a source.
  virtual void SelectSource() = 0;
  // The text of the last failure, as the device words it; empty when none.
  virtual std::string ErrorText() const { return {}; }
  // Acquisition settings by number, as the caller sets them before a scan.
  void SetSetting(int number, int value) { settings_[number] = value; }
  int Setting(int number) const {
    const auto found = settings_.find(number);
    return found == settings_.end() ? 0 : found->second;
  }
  // Starts an acquisition; its events follow through `events`.
  virtual void Acquire(bool show_interface) = 0;
  std::function<void(const ScanEvent&)> events;
  // Picks one of several sources by name for SelectSource: an index, or -1.
  std::function<int(const std::vector<std::string>&)> choose_source;

 private:
  std::map<int, int> settings_;
};

// The scanner of the program: the one installed, else the SANE scanner,
// which lets the user choose among several sources in a dialog.
// SANE's devices are its sources; choosing one among several is left to
// the scanner's `choose_source`, which gets their names and answers an index
// (or -1: keep the current one); without it the first listed is taken. Without a selected
// source an acquisition ends with kNoSource. Error codes are SANE's statuses.
Scanner& ProgramScanner();
std::unique_ptr<Scanner> MakeSaneScanner();
// Delivers the events of an acquisition to the scanner's listener from the
// event loop, one at a time.
void DeliverEvents(Scanner& scanner, std::vector<ScanEvent> events);
// Installs a scanner (nullptr: back to the default); returns the previous one.
std::unique_ptr<Scanner> SetProgramScanner(std::unique_ptr<Scanner> scanner);

// A scanner for tests: pages and errors queued beforehand come out as the
// events of the next acquisition, in order, then the end event.
class ScriptedScanner : public Scanner {
 public:
  std::string SourceName(int) const override { return source_; }
  void SelectSource() override {
    ++selections_;
    source_ = chosen_source_;
  }
  void Acquire(bool show_interface) override;

  void SetSource(std::string name) { source_ = std::move(name); }
  // The source the selection dialog picks.
  void SetChosenSource(std::string name) { chosen_source_ = std::move(name); }
  void QueuePage(imaging::Picture page) { script_.push_back({kPageReady, 0, std::move(page)}); }
  void QueuePageError(int error) { script_.push_back({kPageReady, error, {}}); }
  // The end event's error code (0 by default).
  void SetEndError(int error) { end_error_ = error; }
  void SetErrorText(std::string text) { error_text_ = std::move(text); }
  std::string ErrorText() const override { return error_text_; }
  int Selections() const { return selections_; }
  int Acquisitions() const { return acquisitions_; }

 private:
  std::string source_;
  std::string chosen_source_ = "Scripted scanner";
  std::vector<ScanEvent> script_;
  int end_error_ = 0;
  std::string error_text_;
  int selections_ = 0;
  int acquisitions_ = 0;
};

}  // namespace brev::scanner
