/*
 * Sound events are turned into wave files of the chosen sound set and played through a control
 * handed in from outside. One shared clsSounds object holds the set name, the on/off state and the
 * control. The settings come from the user record in the kUid buffer after sign-on and go back
 * there through SaveSettings.
 */
#include "launcher/sounds.h"

#include "codepage/codepage.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/ui_services.h"
#include "launcher/directory_search.h"
#include "launcher/launcher_files.h"
#include "launcher/launcher_state.h"
#include "launcher/sound_files.h"
#include "paths/paths.h"
#include "sound/mci_wave_control.h"

namespace brev::launcher {

namespace {

constexpr size_t kSoundDirectoryLength = 50;

// A set name is one folder: nothing that climbs out of "sounds\" or into another folder.
bool IsOneFolder(const std::string& name) {
  // "Chimes" passes, while "a\b", "C:" and ".." are refused, and so is an empty name.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

}  // namespace

clsSounds& Sounds() {
  static clsSounds sounds;
  return sounds;
}

// Opens the device once and closes it again, so that a device error is told now and not at the
// first sound. The pointer is kept but not owned here; null detaches the control, and playSound
// then plays nothing.
void clsSounds::SetMMControl(sound::MciWaveControl* control) {
  control_ = control;
  if (!control_) return;
  control_->DeviceType = "WaveAudio";
  control_->Command("Open");
  if (control_->Error() != sound::kMciNoError) core::ShowMessage(control_->ErrorMessage(), forms::vbCritical, "");
  control_->Command("Close");
}

std::string clsSounds::getSoundFilename(const std::string& object) {
  const char* file = nullptr;
  for (const SoundFile& sound_file : kSoundFiles)
    if (object == sound_file.object) file = sound_file.file;
  if (!file) {
    core::ShowMessage("getSoundFilename: Invalid object specified, '" + object + "'.", forms::vbCritical, "");
    // An unknown object is told to the user and then goes on with the default file.
    file = kDefaultSoundFile;
  }
  const std::string path = ProgramPath + "sounds\\" + SoundDirectory + "\\" + file;
  if (!IsOneFolder(SoundDirectory)) {
    core::TraceMsg("getSoundFilename: {" + SoundDirectory + "} is no sound set folder");
    return "";
  }
  if (DirFilename(path)) return path;
  core::TraceMsg("getSoundFilename: {" + path + "} doesn't exist");
  return "";
}

void clsSounds::playSound(const std::string& object, const std::string& event_type) {
  if (mute) return;
  // The table lookup compares exactly, so the object name is put in upper case first.
  const std::string name = codepage::ToUpper1252(object);
  core::TraceMsg("playSound Action: " + name + " - " + codepage::ToUpper1252(event_type));
  const std::string path = getSoundFilename(name);
  core::TraceMsg("playSound Filename: {" + path + "}");
  if (path.empty() || !control_) return;
  control_->FileName = paths::ToPosix(path);
  control_->Command("Sound");
  // A sound that does not play is not worth a message; the trace keeps why.
  if (control_->Error() != sound::kMciNoError) core::TraceMsg("playSound: " + control_->ErrorMessage());
}

void clsSounds::TakeUserSettings() {
  // Reads whatever user record the kUid buffer holds, so that of the signed-on user must already
  // be there. The flag is one character at 175 and the set name follows it from 176.
  if (core::SameText(FieldText(kUid, 175, 1), "Y")) {
    SoundDirectory = FieldText(kUid, 176, kSoundDirectoryLength);
    IsSoundActivated = true;
  } else {
    SoundDirectory.clear();
    IsSoundActivated = false;
  }
}

bool clsSounds::SaveSettings() const {
  return RewriteUserRecord([this] {
    core::SetField(core::FieldAt(kUid, 175, 1), std::string(IsSoundActivated ? "Y" : "N"));
    // A name longer than 50 characters is cut to the width of its field.
    core::SetField(core::FieldAt(kUid, 176, kSoundDirectoryLength), SoundDirectory.substr(0, kSoundDirectoryLength));
  });
}

}  // namespace brev::launcher
