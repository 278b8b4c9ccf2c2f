// What plays a wave sound on an output device: the sound card through ALSA,
// or a test's recorder. Play returns at once; the sound goes on by itself
// and a new sound cuts the one still playing.
#pragma once

#include <memory>
#include <string>

#include "sound/wave_file.h"

namespace brev::sound {

class WavePlayer {
 public:
  virtual ~WavePlayer() = default;
  // "" when the device can be opened, else what went wrong.
  virtual std::string CheckDevice(const std::string& device) = 0;
  // Starts the sound; "" on success, else what went wrong (nothing plays).
  virtual std::string Play(const std::string& device, WaveSound sound) = 0;
};

// The ALSA player.
std::unique_ptr<WavePlayer> NewAlsaPlayer();

// The player the wave controls use (ALSA until a test sets another; null
// goes back to ALSA).
WavePlayer& CurrentPlayer();
void SetPlayer(std::unique_ptr<WavePlayer> player);

}  // namespace brev::sound
