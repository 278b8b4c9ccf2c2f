/*
 * Converts between the bytes of a RIFF wave file and a WaveSound of integer PCM samples. ReadWave
 * walks the chunks in file order, skips those it does not know and returns at the first data
 * chunk, so the format chunk has to come before it. WriteWave puts a 44-byte header before the
 * samples.
 */
#include "sound/wave_file.h"

namespace brev::sound {

namespace {

constexpr uint16_t kFormatPcm = 1;

// Reads up to 4 bytes, lowest first: 40 1F 00 00 gives 0x1F40, which is 8000. The caller must have
// checked that they lie within bytes.
uint32_t Le(std::string_view bytes, size_t at, size_t size) {
  uint32_t value = 0;
  for (size_t i = 0; i < size; ++i) value |= uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

void PutLe(std::string& out, uint32_t value, size_t size) {
  for (size_t i = 0; i < size; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::optional<WaveSound> ReadWave(std::string_view bytes, std::string& error) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
    error = "not a RIFF wave file";
    return std::nullopt;
  }
  WaveSound sound;
  bool have_format = false;
  size_t at = 12;
  // A chunk's id and size take 8 bytes. The test also ends the walk when a missing pad byte has
  // put at one past the end.
  while (at + 8 <= bytes.size()) {
    const std::string_view id = bytes.substr(at, 4);
    const uint32_t size = Le(bytes, at + 4, 4);
    const size_t body = at + 8;
    // The subtraction cannot wrap, because the loop's test keeps body within bytes.
    if (size > bytes.size() - body) {
      error = "chunk \"" + std::string(id) + "\" runs past the end of the file";
      return std::nullopt;
    }
    if (id == "fmt ") {
      if (size < 16) {
        error = "format chunk too short";
        return std::nullopt;
      }
      if (Le(bytes, body, 2) != kFormatPcm) {
        error = "not PCM (format tag " + std::to_string(Le(bytes, body, 2)) + ")";
        return std::nullopt;
      }
      sound.channels = static_cast<uint16_t>(Le(bytes, body + 2, 2));
      sound.sample_rate = Le(bytes, body + 4, 4);
      sound.bits_per_sample = static_cast<uint16_t>(Le(bytes, body + 14, 2));
      const auto bits = sound.bits_per_sample;
      if (sound.channels == 0 || sound.sample_rate == 0 || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        error = "unsupported PCM layout";
        return std::nullopt;
      }
      have_format = true;
    } else if (id == "data") {
      if (!have_format) {
        error = "data before the format chunk";
        return std::nullopt;
      }
      const size_t frame = size_t(sound.channels) * (sound.bits_per_sample / 8);
      // Drops an incomplete last frame: 16-bit stereo has frames of 4 bytes, so 1603 bytes become
      // 1600. The layout check above keeps frame from being zero.
      sound.samples.assign(bytes.substr(body, size - size % frame));
      return sound;
    }
    at = body + size + (size & 1);  // chunks are padded to an even length
  }
  error = have_format ? "no data chunk" : "no format chunk";
  return std::nullopt;
}

std::string WriteWave(const WaveSound& sound) {
  const uint32_t block = uint32_t(sound.channels) * (sound.bits_per_sample / 8);
  std::string out = "RIFF";
  // The size leaves out the first 8 bytes of the file: 4 for "WAVE", 24 for the format chunk and 8
  // for the data chunk's head make 36.
  PutLe(out, static_cast<uint32_t>(36 + sound.samples.size()), 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, kFormatPcm, 2);
  PutLe(out, sound.channels, 2);
  PutLe(out, sound.sample_rate, 4);
  PutLe(out, sound.sample_rate * block, 4);
  PutLe(out, block, 2);
  PutLe(out, sound.bits_per_sample, 2);
  out += "data";
  PutLe(out, static_cast<uint32_t>(sound.samples.size()), 4);
  out += sound.samples;
  if (sound.samples.size() & 1) out.push_back('\0');
  return out;
}

}  // namespace brev::sound
