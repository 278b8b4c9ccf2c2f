/*
 * Keeps one player for the whole process, made as an ALSA player on first use or after SetPlayer
 * was given null.
 */
#include "sound/wave_player.h"

namespace brev::sound {

namespace {
std::unique_ptr<WavePlayer>& Installed() {
  static std::unique_ptr<WavePlayer> player;
  return player;
}
}  // namespace

WavePlayer& CurrentPlayer() {
  if (!Installed()) Installed() = NewAlsaPlayer();
  return *Installed();
}

void SetPlayer(std::unique_ptr<WavePlayer> player) { Installed() = std::move(player); }

}  // namespace brev::sound
