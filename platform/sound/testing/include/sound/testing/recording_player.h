// A wave player for tests: keeps every sound it was asked to play instead of
// playing it, and can stand for a device that does not open.
#pragma once

#include <string>
#include <vector>

#include "sound/wave_player.h"

namespace brev::sound::testing {

struct PlayedSound {
  std::string device;
  WaveSound sound;
};

class RecordingPlayer : public WavePlayer {
 public:
  // Installs a recorder as the current player and returns it (owned by the library).
  static RecordingPlayer& Install();

  std::string CheckDevice(const std::string& device) override;
  std::string Play(const std::string& device, WaveSound sound) override;

  std::vector<PlayedSound> played;
  bool device_fails = false;
};

}  // namespace brev::sound::testing
