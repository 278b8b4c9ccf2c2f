// The multimedia control as the launcher drives it for wave sounds: a device
// type, a file name and commands by name ("Open", "Close", "Sound"), with the
// error of the last command. "Sound" plays the file once and returns without
// waiting for the end.
//
// The output device comes from BREVWIN.INI, [SOUND] Device ("default" when
// unset; tests use "null").
#pragma once

#include <string>

namespace brev::sound {

inline constexpr int kMciNoError = 0;
inline constexpr int kMciDeviceError = 1;   // the device cannot be opened
inline constexpr int kMciFileError = 2;     // the file cannot be read or is no PCM wave file
inline constexpr int kMciCommandError = 3;  // unknown command or device type

class MciWaveControl {
 public:
  std::string DeviceType;
  std::string FileName;  // POSIX path

  // Runs a command; its outcome is in Error and ErrorMessage.
  void Command(const std::string& name);
  int Error() const { return error_; }
  std::string ErrorMessage() const { return error_message_; }

  // BREVWIN.INI [SOUND] Device.
  static std::string OutputDevice();

 private:
  void Fail(int error, std::string message);
  int error_ = kMciNoError;
  std::string error_message_;
};

}  // namespace brev::sound
