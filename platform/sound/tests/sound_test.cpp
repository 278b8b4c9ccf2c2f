/*
 * Tests the sound code from the wave format up to the ALSA player. A generated tone is written
 * with WriteWave and read back, or damaged at fixed header offsets to bring about a given refusal.
 * The control tests run commands against a recorder, with the configuration and the wave files in
 * a temporary folder. The last test plays to ALSA's "null" device, so it needs no sound hardware.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "sound/mci_wave_control.h"
#include "sound/testing/recording_player.h"
#include "sound/wave_file.h"
#include "testsupport/temp_dir.h"

namespace brev::sound {
namespace {

// A tenth of a second of a 16-bit mono tone at 8000 Hz.
WaveSound Tone() {
  WaveSound tone{1, 8000, 16, {}};
  for (int i = 0; i < 800; ++i) {
    // The sign changes every 10 samples, so a period is 20 samples and the tone is 400 Hz.
    const int16_t sample = (i / 10) % 2 ? 8000 : -8000;
    tone.samples.push_back(static_cast<char>(sample & 0xFF));
    tone.samples.push_back(static_cast<char>((sample >> 8) & 0xFF));
  }
  return tone;
}

// The wave with `bytes` written over it at `at`.
std::string Patched(std::string wave, size_t at, const std::string& bytes) {
  return wave.replace(at, bytes.size(), bytes);
}

std::string WithFormatTag(const std::string& wave, uint16_t tag) {
  // The format tag is at byte 20, after the 12-byte RIFF head and the chunk's 8 bytes of id and
  // size. Its low byte goes first: 0x55 is written as 55 00.
  return Patched(wave, 20, {static_cast<char>(tag & 0xFF), static_cast<char>(tag >> 8)});
}

TEST(WaveFile, ReadsPcmAndRefusesTheRest) {
  const std::string good = WriteWave(Tone());
  std::string error;
  auto read = ReadWave(good, error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->channels, 1);
  EXPECT_EQ(read->sample_rate, 8000u);
  EXPECT_EQ(read->bits_per_sample, 16);
  EXPECT_EQ(read->samples, Tone().samples);

  // An odd-sized chunk before the data is skipped with its pad byte.
  std::string with_list = good.substr(0, 36) + std::string("LIST\x03\0\0\0abc\0", 12) + good.substr(36);
  read = ReadWave(with_list, error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->samples.size(), 1600u);

  // The error texts are compared whole, so rewording a message in ReadWave means changing it here
  // too.
  const struct {
    const char* name;
    std::string bytes;
    const char* error;
  } bad[] = {
      {"empty", "", "not a RIFF wave file"},
      {"other RIFF", "RIFF\4\0\0\0AVI ", "not a RIFF wave file"},
      {"floating point", WithFormatTag(good, 3), "not PCM (format tag 3)"},
      {"compressed", WithFormatTag(good, 0x55), "not PCM (format tag 85)"},
      {"cut short", good.substr(0, good.size() - 1), "chunk \"data\" runs past the end of the file"},
      {"no data", good.substr(0, 36), "no data chunk"},
      // The format chunk is bytes 12-35, the data chunk's head 36-43.
      {"format cut short", Patched(good.substr(0, 28), 16, std::string("\x08\0\0\0", 4)), "format chunk too short"},
      {"no channels", Patched(good, 22, std::string(2, '\0')), "unsupported PCM layout"},
      {"data first", good.substr(0, 12) + good.substr(36), "data before the format chunk"},
      {"data size past any file", Patched(good, 40, "\xFF\xFF\xFF\xFF"),
       "chunk \"data\" runs past the end of the file"},
  };
  for (const auto& c : bad) {
    // Keeps a message left by the case before from passing for this one's.
    error.clear();
    EXPECT_FALSE(ReadWave(c.bytes, error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

// The members are built in the order they are declared, so the folder exists before its path goes
// into the environment, and the constructor's body then fills it. The recorder is in place before
// a test sends its first command.
class WaveControl : public ::testing::Test {
 protected:
  WaveControl() {
    std::ofstream(folder_ / "BREVWIN.INI") << "[SOUND]\nDevice=null\n";
    std::ofstream(folder_ / "tone.wav", std::ios::binary) << WriteWave(Tone());
    std::ofstream(folder_ / "float.wav", std::ios::binary) << WithFormatTag(WriteWave(Tone()), 3);
    control_.DeviceType = "WaveAudio";
  }
  // Destroys the recorder that player_ refers to, so player_ must not be used after this. The next
  // CurrentPlayer call would make an ALSA player.
  ~WaveControl() override { SetPlayer(nullptr); }

  testsupport::TempDir folder_;
  testsupport::ScopedEnv program_dir_{"BREVWIN_PROGRAM_DIR", folder_.path().string()};
  testing::RecordingPlayer& player_ = testing::RecordingPlayer::Install();
  MciWaveControl control_;
};

// "Open" just checks the device and "Close" does nothing, so the one recorded sound must come from
// "Sound".
TEST_F(WaveControl, PlaysTheFileOnTheConfiguredDevice) {
  control_.Command("Open");
  EXPECT_EQ(control_.Error(), kMciNoError);
  control_.Command("Close");
  control_.FileName = (folder_ / "tone.wav").string();
  control_.Command("Sound");
  EXPECT_EQ(control_.Error(), kMciNoError) << control_.ErrorMessage();
  ASSERT_EQ(player_.played.size(), 1u);
  EXPECT_EQ(player_.played[0].device, "null");
  EXPECT_EQ(player_.played[0].sound.samples, Tone().samples);
}

// The cases share one control and one recorder, so each sets every input anew. In the last case
// "waveaudio" passes the device type check despite its small letters, and it is the command
// "Record" that is refused.
TEST_F(WaveControl, ReportsWhatCannotPlay) {
  const struct {
    const char* name;
    std::string device_type, file, command;
    bool device_fails;
    int error;
  } cases[] = {
      {"device does not open", "WaveAudio", "", "Open", true, kMciDeviceError},
      {"missing file", "WaveAudio", "missing.wav", "Sound", false, kMciFileError},
      {"not PCM", "WaveAudio", "float.wav", "Sound", false, kMciFileError},
      {"other device type", "CDAudio", "tone.wav", "Sound", false, kMciCommandError},
      {"unknown command", "waveaudio", "tone.wav", "Record", false, kMciCommandError},
  };
  for (const auto& c : cases) {
    control_.DeviceType = c.device_type;
    control_.FileName = (folder_ / c.file).string();
    player_.device_fails = c.device_fails;
    control_.Command(c.command);
    EXPECT_EQ(control_.Error(), c.error) << c.name;
    EXPECT_FALSE(control_.ErrorMessage().empty()) << c.name;
  }
  // The one case with a failing device sends "Open", which calls CheckDevice and never Play; the
  // others fail before they reach the player.
  EXPECT_TRUE(player_.played.empty());
  EXPECT_EQ(MciWaveControl::OutputDevice(), "null");
}

TEST(AlsaPlayer, PlaysWithoutWaitingAndNamesAMissingDevice) {
  auto player = NewAlsaPlayer();
  ASSERT_EQ(player->CheckDevice("null"), "");
  WaveSound long_tone = Tone();
  for (int i = 0; i < 4; ++i) long_tone.samples += long_tone.samples;  // 1.6 seconds
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(player->Play("null", long_tone), "");
  EXPECT_EQ(player->Play("null", Tone()), "");  // cuts the first
  // The limit is half the first tone's 1.6 seconds, so a Play that waited for the tone's full
  // length would exceed it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(800));
  EXPECT_NE(player->CheckDevice("no_such_device_here"), "");
  EXPECT_NE(player->Play("no_such_device_here", Tone()), "");
}

}  // namespace
}  // namespace brev::sound
