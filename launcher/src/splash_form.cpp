/*
 * The splash window carries the launcher from its start to the main window in three stages.
 * Form_Load sets up the record library, checks the release of the standard database and fills the
 * labels. Form_Activate publishes the screen size, opens the user files and starts the timer. The
 * timer handler takes the splash down, runs the sign-on path and then shows the main window or
 * ends the process. The stages share the global launcher state, and the about window reuses the
 * version line that Form_Load remembered.
 */
#include "launcher/splash_form.h"

#include <chrono>
#include <ctime>
#include <filesystem>

#include "core/record_layer.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "files/files.h"
#include "forms/screen.h"
#include "forms/ui_services.h"
#include "launcher/launcher_files.h"
#include "launcher/launcher_state.h"
#include "launcher/main_window.h"
#include "launcher/session_values.h"
#include "launcher/sign_on_forms.h"
#include "launcher/sign_on_rules.h"
#include "launcher/sounds.h"
#include "launcher/start_up.h"
#include "paths/paths.h"
#include "profile/profile.h"
#include "recordio/recordio.h"

namespace brev::launcher {

using core::db_io_erc;

namespace {

// The buffer holds at most 63 characters and the closing zero, so a longer entry is cut there
// before it is padded to width.
std::string Setting(const char* section, const char* key, const char* fallback, size_t width) {
  char value[64] = {};
  GetPrivateProfileString(section, key, fallback, value, sizeof value, "BREVWIN.INI");
  return core::PadToLength(value, static_cast<int>(width));
}

// Zero-filled to eight places: 5745 gives "00005745". A minus sign takes one of the places, so -15
// gives "-0000015".
std::string Eight(int32_t twips) {
  char text[16];
  std::snprintf(text, sizeof text, "%08d", twips);
  return text;
}

// Holds the version line for the whole run. It is empty until SplashForm::Form_Load has set it.
std::string& VersionText() {
  static std::string version;
  return version;
}

}  // namespace

const std::string& RememberedVersion() { return VersionText(); }

// A blank patch leaves the bracketed part out altogether.
std::string VersionLine(const std::string& version, const std::string& patch) {
  std::string line = "Version " + core::PadToLength(version, 8);
  if (!core::IsBlank(patch)) line += " (Patch No " + core::PadToLength(patch, 4) + ")";
  return line;
}

// The date shown is the last write time of the program file, in local time. If that time can't be
// read the result is empty, and the label stays blank instead of showing a wrong date.
std::string BuildLine() {
  const std::string file = ProgramPath + (QueryLauncherMode ? "dovrane" : "brevwin5");
  std::error_code error;
  const auto time = std::filesystem::last_write_time(paths::ToPosix(file), error);
  if (error) return {};
  // File times run on their own clock, so the age of the file is carried over to the system clock:
  // a file written ten minutes before "now" on the one becomes ten minutes before "now" on the
  // other.
  const auto system = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      time - std::filesystem::file_time_type::clock::now() + std::chrono::system_clock::now());
  const std::time_t stamp = std::chrono::system_clock::to_time_t(system);
  std::tm local{};
  localtime_r(&stamp, &local);
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // tm_mon counts from 0 and so indexes the table directly; tm_year counts from 1900, so 126
  // becomes 2026.
  return std::string("(build ") + kMonths[local.tm_mon] + " " + std::to_string(local.tm_mday) + " " +
         std::to_string(local.tm_year + 1900) + ")";
}

SplashForm::SplashForm() : Form("frmSplash") {
  SetBorderStyle(3);
  SetControlBox(false);
  Move(0, 0, 5745, 4860);
  SetBackColor(0xC0C0C0);
  // Added first, the picture lies under the labels.
  Image1 = Add<forms::Image>("Image1");
  Image1->SetStretch(true);
  Image1->SetPicture(":/launcher/splash.png");
  auto* product = Add<forms::Label>("Product");
  product->SetCaption("Brevant");
  product->SetFontName("Arial Black");
  product->SetFontSize(24);
  product->SetForeColor(0xC0FFFF);
  product->Move(60, 150, 5500, 600);
  lblVersion = Add<forms::Label>("lblVersion");
  lblVersion->SetFontName("Arial");
  lblVersion->SetFontSize(12);
  lblVersion->SetFontBold(true);
  lblVersion->SetForeColor(0xC0FFFF);
  lblVersion->Move(60, 810, 5500, 330);
  lblBuild = Add<forms::Label>("lblBuild");
  lblBuild->SetFontName("Arial");
  lblBuild->SetFontSize(8.25);
  lblBuild->SetFontBold(true);
  lblBuild->SetForeColor(0xC0FFFF);
  lblBuild->SetAlignment(1);
  lblBuild->Move(60, 1140, 5500, 250);
  // The labels stand on the picture's top band and take its colour as ground.
  for (auto* label : {product, lblVersion, lblBuild}) label->SetBackColor(0x5C3A1A);
  Timer1 = Add<forms::Timer>("Timer1");
  // Stays off until Form_Activate has opened the user files, as its event starts the sign-on.
  Timer1->SetEnabled(false);
  Timer1->Elapsed.Connect([this] { Timer1_Timer(); });
}

namespace {
// A sign-on path that failed on its way: a read it could not make in the
// words every window tells one in, any other failure in its own.
void TellSignOnFailure(const std::exception& error) {
  // Timer1_Timer has set the hourglass, which would otherwise stay on over the message.
  forms::Screen::SetMousePointer(forms::vbDefault);
  if (const auto* failed_read = dynamic_cast<const core::RecordReadError*>(&error))
    core::ShowMessage(failed_read->Told(), forms::vbExclamation, "");
  else
    core::ShowMessage(core::AsSentence(error.what()), forms::vbCritical, "");
}

// The standard database could not be opened: the user is told why in the
// record library's words (the file or server named, the system's or server's
// answer) and the launcher ends with a failure status instead of vanishing.
void EndForUnreachableRecords() {
  const std::string reason = core::db_io_open_failure();
  // When the library gives no reason the bare code is told, for example "error 35" for a db_io_erc
  // of 35.
  const std::string why = !reason.empty() ? reason : "error " + std::to_string(db_io_erc);
  core::ShowMessage(core::AsSentence("The records database cannot be opened: " + why), forms::vbCritical, "");
  terminate(1);
}
}  // namespace

void SplashForm::Form_Load() {
  core::TraceMsg("COPNEW: Load Start");
  Move((forms::Screen::Width() - Width()) / 2, (forms::Screen::Height() - Height()) / 2, Width(), Height());
  Image1->Move(0, 0, Width(), Height());
  QueryLauncherMode = RunsUnderLauncherName();
  SessionOpen = true;
  const auto& s = CommandLineSwitches;
  if (s.remote_trace) {
    // Here -1 means on and 0 off. With channels 1 and 3 switched on, the loop below passes 0, -1,
    // 0, -1, 0 for channels 0 to 4; the trace line names just the first three.
    auto flag = [&](int channel) { return std::string(s.remote_channels[channel] ? "-1" : "0"); };
    core::TraceMsg("Before io_RemoteTraceEnable 0 =" + flag(0) + "1 = " + flag(1) + "2 = " + flag(2));
    for (short channel = 0; channel < 5; ++channel)
      io_RemoteTraceEnable(ConnectionHandle, channel, s.remote_channels[channel] ? -1 : 0);
    core::TraceMsg("Before io_RemoteTraceMsg");
    io_RemoteTraceMsg(ConnectionHandle, ProgramPath.c_str());
  }
  core::db_io_setup(ConnectionHandle);
  // db_io_erc is shared by the record calls, so it is looked at straight after each step, before
  // the next call can replace it.
  if (db_io_erc != 0) EndForUnreachableRecords();
  SelectStandardDatabase();
  core::db_io_open(kConf, "");
  if (db_io_erc != 0) EndForUnreachableRecords();
  // kConf is open just for this check and is closed again whichever way it turns out. An old
  // release is told here; another result that isn't current ends the launcher without a message
  // from this method.
  const ReleaseCheck release = CheckRelease();
  if (release != ReleaseCheck::Current) {
    if (release == ReleaseCheck::OldRelease)
      core::ShowMessage("The Standard database wasn't converted. Please, run conversion and then try again.",
                        forms::vbCritical, "");
    core::db_io_close(kConf);
    terminate();
  }
  core::db_io_close(kConf);
  const std::string version = VersionLine(Setting("VERSION", "Version", "5.0.0A", 8), Setting("VERSION", "Patch", "", 4));
  lblVersion->SetCaption(version);
  // AboutForm shows this text later, without reading the settings again.
  VersionText() = core::Trim(version);
  lblBuild->SetCaption(BuildLine());
  // Starts as "N" and is replaced by "Y" further down if the marker file exists.
  WriteValue("TARQ_ENABLED", "N");
  std::string folder = ProgramPath;
  if (!folder.ends_with('\\')) folder += "\\";
  // The query launcher looks for the marker one folder above its own.
  if (QueryLauncherMode) folder += "..\\";
  if (files::Exists(folder + "OS.DAZ")) WriteValue("TARQ_ENABLED", "Y");
  // One letter is handed on: a longer entry is cut to its first character, and a missing key gives
  // "S".
  WriteValue("DB_ENGINE", core::Trim(Setting("DATABASE", "Engine", "S", 1)).substr(0, 1));
  core::TraceMsg("COPNEW: Load End");
}

void SplashForm::Form_Activate() {
  // A window can be activated many times, but the files must be opened and the timer started once.
  if (activated_) return;
  activated_ = true;
  // The work area is the screen here. Its right and bottom are written as
  // edges (left + width, top + height), which is how their readers take them.
  const int left = 0, top = 0;
  WriteValue("WORKSPACE_TOP", Eight(top));
  WriteValue("WORKSPACE_LEFT", Eight(left));
  WriteValue("WORKSPACE_WIDTH", Eight(left + forms::Screen::Width()));
  WriteValue("WORKSPACE_HEIGHT", Eight(top + forms::Screen::Height()));
  OpenUserFiles();
  // Lets waiting events run, so that the splash can be painted before the wait begins.
  forms::DoEvents();
  if (db_io_erc != 0) EndProcess(1);
  // The splash stands for five seconds (5000 ms) before the sign-on begins.
  Timer1->SetInterval(5000);
  Timer1->SetEnabled(true);
}

void SplashForm::Form_MouseDown(int Button, int Shift, int, int) { ShowFormNameOnCtrlRightClick(*this, Button, Shift); }

// From Unload onwards this method works with globals and free functions and leaves the controls of
// the form alone. The outcome of the sign-on arrives in SignedOn, where 1 alone leads to the main
// window.
void SplashForm::Timer1_Timer() {
  core::TraceMsg("COPNEW: Timer Start");
  // The sign-on shows modal forms that run events of their own, so the timer must be off before
  // them or it could fire again.
  Timer1->SetEnabled(false);
  Unload();
  forms::Screen::SetMousePointer(forms::vbHourglass);
  bool failed = false;
  try {
    RunSignOnPath();
  } catch (const std::exception& error) {
    // With the splash gone and no form shown, a failure left to the event
    // loop would be told and leave the launcher with no window at all.
    TellSignOnFailure(error);
    SignedOn = 0;
    failed = true;
  }
  if (SignedOn == 1) {
    // Done before the main window is loaded, so that the sound settings of this user are in place
    // when it appears.
    Sounds().TakeUserSettings();
    core::TraceMsg("COPNEW: Before brevwin.Show 0");
    LoadBrevwin().Show();
  } else {
    core::TraceMsg("cancel 1");
    close_uid();
    if (FilesOpen) Close_Files();
    // A user who merely cancels ends the launcher with status 0; a failure or unreachable sign-on
    // records give 1.
    terminate(failed || SignOnRecordsUnreachable ? 1 : 0);
  }
  core::TraceMsg("COPNEW: Timer End");
}

AboutForm::AboutForm() : Form("Brevabout") {
  SetCaption("About Brevant");
  SetBorderStyle(3);
  SetControlBox(false);
  Move(0, 0, 5745, 6435);
  imgTitle = Add<forms::Image>("imgTitle");
  imgTitle->SetPicture(":/launcher/about_title.png");
  imgTitle->Move(0, 0, 5685, 750);
  lblVersion = Add<forms::Label>("lblVersion");
  lblVersion->SetFontName("Arial");
  lblVersion->SetFontSize(12);
  lblVersion->SetFontBold(true);
  lblVersion->Move(120, 820, 5400, 330);
  lblBuild = Add<forms::Label>("lblBuild");
  lblBuild->SetFontName("Arial");
  lblBuild->SetFontSize(8.25);
  lblBuild->SetFontBold(true);
  lblBuild->SetAlignment(1);
  lblBuild->Move(120, 1070, 5400, 250);
  auto* ok = Add<forms::CommandButton>("OK");
  ok->SetCaption("&OK");
  ok->SetDefault(true);
  // The one button is both default and cancel, so Enter and Esc each close the window.
  ok->SetCancel(true);
  ok->Move(4560, 6000, 1032, 348);
  ok->Click.Connect([this] { Unload(); });
}

void AboutForm::Form_Load() {
  Move((forms::Screen::Width() - Width()) / 2, (forms::Screen::Height() - Height()) / 2, Width(), Height());
  // Depends on the splash having been loaded earlier in the run; before that the line is empty.
  lblVersion->SetCaption(RememberedVersion());
  lblBuild->SetCaption(BuildLine());
}

void AboutForm::Form_MouseDown(int Button, int Shift, int, int) { ShowFormNameOnCtrlRightClick(*this, Button, Shift); }

}  // namespace brev::launcher
