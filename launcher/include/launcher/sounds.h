// The launcher's sounds: a short wave sound for a tab change, a module
// button the mouse rests on or presses, and a module that started. Each
// object has its file in the user's sound set, a folder under "sounds\" of
// the program folder.
#pragma once

#include <string>

namespace brev::sound {
class MciWaveControl;
}

namespace brev::launcher {

class clsSounds {
 public:
  // No sound and no trace at all while set.
  bool mute = false;
  // The user's switch; callers play only when it is set.
  bool IsSoundActivated = false;
  // Name of the sound set: one folder under "sounds\".
  std::string SoundDirectory;

  // The control the sounds play through (the main window's MMControl1):
  // opened and closed once here to report a device that does not work.
  void SetMMControl(sound::MciWaveControl* control);
  // Plays the object's sound once without waiting; the event names the
  // occasion in the trace only.
  void playSound(const std::string& object, const std::string& event_type);
  // The full path of the object's sound file, "" when the file is not there.
  std::string getSoundFilename(const std::string& object);

  // The settings of the user record in the UID buffer (at sign-on).
  void TakeUserSettings();
  // Stores the switch and the set in the signed-on user's record.
  bool SaveSettings() const;

 private:
  sound::MciWaveControl* control_ = nullptr;
};

// The one sound object, made on first use.
clsSounds& Sounds();

}  // namespace brev::launcher
