// Sounds through ALSA: the device is opened and set up on the caller's thread
// (so that errors come back at once), the samples are written on a thread of
// their own in short pieces so that a newer sound can stop them.
#include <alsa/asoundlib.h>

#include <atomic>
#include <thread>

#include "sound/wave_player.h"

namespace brev::sound {

namespace {

snd_pcm_format_t FormatOf(uint16_t bits) {
  switch (bits) {
    case 8: return SND_PCM_FORMAT_U8;
    case 16: return SND_PCM_FORMAT_S16_LE;
    case 24: return SND_PCM_FORMAT_S24_3LE;
    default: return SND_PCM_FORMAT_S32_LE;
  }
}

std::string OpenError(const std::string& device, int code) {
  return "cannot open the wave audio device \"" + device + "\": " + snd_strerror(code);
}

// The library's own error printing: our callers get the same text back.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

class AlsaPlayer : public WavePlayer {
 public:
  AlsaPlayer() { snd_lib_error_set_handler(Quiet); }
  ~AlsaPlayer() override { Stop(); }

  std::string CheckDevice(const std::string& device) override {
    snd_pcm_t* pcm = nullptr;
    const int code = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (code < 0) return OpenError(device, code);
    snd_pcm_close(pcm);
    return "";
  }

  std::string Play(const std::string& device, WaveSound sound) override {
    Stop();
    snd_pcm_t* pcm = nullptr;
    int code = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (code < 0) return OpenError(device, code);
    code = snd_pcm_set_params(pcm, FormatOf(sound.bits_per_sample), SND_PCM_ACCESS_RW_INTERLEAVED, sound.channels,
                              sound.sample_rate, 1, 200000);
    if (code < 0) {
      snd_pcm_close(pcm);
      return std::string("cannot play this wave format: ") + snd_strerror(code);
    }
    stop_ = false;
    worker_ = std::thread([this, pcm, sound = std::move(sound)] { Write(pcm, sound); });
    return "";
  }

 private:
  void Stop() {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
  }

  void Write(snd_pcm_t* pcm, const WaveSound& sound) {
    const size_t frame = size_t(sound.channels) * (sound.bits_per_sample / 8);
    const size_t total = sound.samples.size() / frame;
    const size_t piece = std::max<size_t>(1, sound.sample_rate / 20);  // 50 ms
    size_t done = 0;
    while (done < total && !stop_) {
      const size_t count = std::min(piece, total - done);
      snd_pcm_sframes_t written = snd_pcm_writei(pcm, sound.samples.data() + done * frame, count);
      if (written < 0) written = snd_pcm_recover(pcm, static_cast<int>(written), 1);
      if (written < 0) break;
      done += static_cast<size_t>(written);
    }
    if (stop_) snd_pcm_drop(pcm);
    else snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
  }

  std::thread worker_;
  std::atomic<bool> stop_{false};
};

}  // namespace

std::unique_ptr<WavePlayer> NewAlsaPlayer() { return std::make_unique<AlsaPlayer>(); }

}  // namespace brev::sound
