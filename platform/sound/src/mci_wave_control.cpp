/*
 * Carries out text commands for wave sounds: a call clears the last error, then checks the device
 * type and the command name, both without regard to case. "Sound" reads the whole file into
 * memory, has ReadWave parse it and hands the result to the current player, while "Open" just
 * tests that the configured device opens. A failure is left behind as a code and a message, not
 * thrown.
 */
#include "sound/mci_wave_control.h"

#include <fstream>
#include <iterator>

#include "profile/profile.h"
#include "sound/wave_player.h"

namespace brev::sound {

namespace {

bool SameText(const std::string& a, const char* b) {
  const std::string other(b);
  if (a.size() != other.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(other[i])))
      return false;
  return true;
}

}  // namespace

std::string MciWaveControl::OutputDevice() {
  char device[128];
  GetPrivateProfileString("SOUND", "Device", "default", device, sizeof device, "BREVWIN.INI");
  // An entry that is there but empty falls back to "default" as well.
  return device[0] != '\0' ? device : "default";
}

void MciWaveControl::Fail(int error, std::string message) {
  error_ = error;
  error_message_ = std::move(message);
}

void MciWaveControl::Command(const std::string& name) {
  Fail(kMciNoError, "");
  if (!SameText(DeviceType, "WaveAudio")) {
    Fail(kMciCommandError, "The device type \"" + DeviceType + "\" is not supported.");
  } else if (SameText(name, "Open")) {
    const std::string problem = CurrentPlayer().CheckDevice(OutputDevice());
    if (!problem.empty()) Fail(kMciDeviceError, "The wave audio device could not be opened: " + problem + ".");
  } else if (SameText(name, "Close")) {
    // Each sound opens and closes the device itself.
  } else if (SameText(name, "Sound")) {
    std::ifstream in(FileName, std::ios::binary);
    if (!in) {
      Fail(kMciFileError, "The file \"" + FileName + "\" cannot be read.");
      return;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string problem;
    // When there is no sound, ReadWave has put the reason into problem.
    auto sound = ReadWave(bytes, problem);
    if (!sound) {
      Fail(kMciFileError, "The file \"" + FileName + "\" is no playable wave file: " + problem + ".");
      return;
    }
    // Play's own answer replaces the text in problem, and an empty one means success.
    problem = CurrentPlayer().Play(OutputDevice(), std::move(*sound));
    if (!problem.empty()) Fail(kMciDeviceError, "The sound could not be played: " + problem + ".");
  } else {
    Fail(kMciCommandError, "The command \"" + name + "\" is not supported.");
  }
}

}  // namespace brev::sound
