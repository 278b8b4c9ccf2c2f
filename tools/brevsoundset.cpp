// Writes a sound set for the launcher: one short tone per sound file, each
// object at a pitch of its own, into the folder given (created when missing).
//
//   brevsoundset FOLDER
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "launcher/sound_files.h"
#include "sound/wave_file.h"

namespace {

constexpr uint32_t kRate = 22050;
constexpr double kSeconds = 0.12;

// A sine tone that fades in and out, so that it does not click.
brev::sound::WaveSound Tone(double frequency) {
  brev::sound::WaveSound tone{1, kRate, 16, {}};
  const int count = static_cast<int>(kRate * kSeconds);
  const int fade = count / 6;
  for (int i = 0; i < count; ++i) {
    const double envelope = std::min({1.0, double(i) / fade, double(count - 1 - i) / fade});
    const auto sample = static_cast<int16_t>(9000 * envelope * std::sin(2 * M_PI * frequency * i / kRate));
    tone.samples.push_back(static_cast<char>(sample & 0xFF));
    tone.samples.push_back(static_cast<char>((sample >> 8) & 0xFF));
  }
  return tone;
}

bool Write(const std::filesystem::path& file, double frequency) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << brev::sound::WriteWave(Tone(frequency));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // Semitone steps upwards from A4, one object after the other.
  double frequency = 440.0;
  bool ok = true;
  for (const auto& sound_file : brev::launcher::kSoundFiles) {
    ok = Write(folder / sound_file.file, frequency) && ok;
    frequency *= std::pow(2.0, 1.0 / 12);
  }
  ok = Write(folder / brev::launcher::kDefaultSoundFile, 330.0) && ok;
  if (!ok) std::fprintf(stderr, "%s: cannot write the sound files in %s\n", argv[0], folder.c_str());
  return ok ? 0 : 1;
}
