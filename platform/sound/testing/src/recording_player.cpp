/*
 * Records the sounds it is given, or answers with an error and records nothing while device_fails
 * is set.
 */
#include "sound/testing/recording_player.h"

namespace brev::sound::testing {

RecordingPlayer& RecordingPlayer::Install() {
  auto player = std::make_unique<RecordingPlayer>();
  // Taken before the move, which empties player but leaves the object where it is.
  RecordingPlayer& installed = *player;
  SetPlayer(std::move(player));
  return installed;
}

std::string RecordingPlayer::CheckDevice(const std::string& device) {
  return device_fails ? "no such device \"" + device + "\"" : "";
}

std::string RecordingPlayer::Play(const std::string& device, WaveSound sound) {
  if (device_fails) return CheckDevice(device);
  played.push_back({device, std::move(sound)});
  return "";
}

}  // namespace brev::sound::testing
