// Wave files: the RIFF "WAVE" container with uncompressed PCM samples, the
// only kind the launcher's sound sets hold.
//
// The reader is bounded by its input: every chunk length is checked against
// the bytes that remain, and a file that is short, not RIFF/WAVE or not PCM
// gives an error text instead of a sound.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brev::sound {

struct WaveSound {
  uint16_t channels = 0;
  uint32_t sample_rate = 0;
  uint16_t bits_per_sample = 0;  // 8, 16, 24 or 32
  std::string samples;           // interleaved frames, little-endian
};

// The sound of a wave file's bytes; empty with `error` set when it is none.
std::optional<WaveSound> ReadWave(std::string_view bytes, std::string& error);

// The bytes of a PCM wave file (tools write the installed sound sets with it).
std::string WriteWave(const WaveSound& sound);

}  // namespace brev::sound
