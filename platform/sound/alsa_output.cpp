// The ALSA output. The program's thread only places tones on the synthesiser's line of frames
// and wakes the player; the player thread keeps a few milliseconds of samples in the device,
// paced by the monotonic clock (the same clock the tone queue keeps), and lets the device stop
// when nothing has been queued for a while. Waits are polls on a pipe: never a timed wait on a
// condition variable.
#include "platform/sound/alsa_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/sound/alsa_library.h"
#include "platform/sound/synthesiser.h"

namespace platform::sound {
namespace {

constexpr std::int64_t MS = SAMPLE_RATE / 1000;
// The player tops the device up to TARGET when it holds less than LOW. A tone after a pause
// starts PREROLL after its call, so that the next cue that follows a wait at once (the ring's
// next cycle) still finds the device playing and joins on without a gap.
constexpr std::int64_t LOW_FRAMES = 4 * MS, TARGET_FRAMES = 8 * MS, PREROLL_FRAMES = 8 * MS;
constexpr std::int64_t FIRST_EXTRA_FRAMES = 3 * MS;
// The device stops after this much silence behind the last tone.
constexpr std::int64_t HOLD_FRAMES = 200 * MS;
constexpr unsigned DEVICE_LATENCY_US = 40000;
constexpr MonoTime LAST_TONES_AT_MOST = std::chrono::seconds(1);
// A tone is dropped while this much is queued and not yet handed to the device (the PC's
// queue held 32 notes): under a clock that runs faster than the device plays (libfaketime's),
// tones would otherwise pile up and play on long after their time.
constexpr std::int64_t MAX_BACKLOG_FRAMES = 3 * SAMPLE_RATE;

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

std::set<int> OpenDescriptors() {
  std::set<int> fds;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (const dirent* entry = readdir(dir)) {
      const int fd = std::atoi(entry->d_name);
      if (entry->d_name[0] != '.' && fd != dirfd(dir)) fds.insert(fd);
    }
    closedir(dir);
  }
  return fds;
}

// libasound and its plug-ins do not all open their files and sockets close-on-exec; a child
// program must not inherit the device.
void CloseOnExecSince(const std::set<int>& before) {
  for (int fd : OpenDescriptors()) {
    if (before.count(fd) != 0) continue;
    const int flags = fcntl(fd, F_GETFD);
    if (flags >= 0 && !(flags & FD_CLOEXEC)) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
}

}  // namespace

struct AlsaOutput::Impl {
  Impl(std::string device, Clock& clock, int volumePercent)
      : synth(volumePercent), device(std::move(device)), clock(clock) {}

  // ---- Shared with the program's thread, under `mutex` ----
  std::mutex mutex;
  Synthesiser synth;
  bool streaming = false;      // the player keeps the device fed
  bool dropRequested = false;  // a silence: the device drops what it holds
  bool stopping = false;
  MonoTime stopDeadline{0};
  bool started = false;        // the player thread runs
  std::int64_t timedFrame = -1;  // the first frame of a tone after a pause, not yet handed over
  MonoTime timedCall{0};

  const std::string device;
  Clock& clock;
  std::atomic<bool> failed{false};
  std::atomic<long long> lastStartDelayNs{0};
  int wakeRead = -1, wakeWrite = -1;
  std::thread player;

  // ---- The player thread's own ----
  const AlsaLibrary* alsa = nullptr;
  snd_pcm_t* pcm = nullptr;
  MonoTime playStart{0};
  std::int64_t playStartFrame = 0;
  std::vector<std::int16_t> buffer;
  std::int64_t lastToneEnd = 0;
  std::set<int> descriptorsBefore;  // open before the device: the program's own

  void Wake() {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(wakeWrite, &byte, 1);
  }
  void WaitForWake(int timeoutMs) {
    pollfd fd{wakeRead, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) > 0) {
      char bytes[64];
      [[maybe_unused]] const ssize_t n = read(wakeRead, bytes, sizeof bytes);
    }
  }
  bool Open();
  bool Write(const std::int16_t* frames, std::int64_t count);
  void Play();
};

bool AlsaOutput::Impl::Open() {
  descriptorsBefore = OpenDescriptors();
  alsa = LoadAlsaLibrary();
  if (alsa == nullptr) return false;
  static std::once_flag quiet;
  std::call_once(quiet, [this] { alsa->lib_error_set_handler(IgnoreAlsaMessage); });
  const std::set<int>& before = descriptorsBefore;
  int result = alsa->pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  CloseOnExecSince(before);
  if (result < 0) {
    pcm = nullptr;
    return false;
  }
  result = alsa->pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, SAMPLE_RATE, 1,
                              DEVICE_LATENCY_US);
  snd_pcm_sw_params_t* sw = nullptr;
  if (result >= 0) result = alsa->pcm_sw_params_malloc(&sw);
  if (result >= 0) {
    // Playing starts with the first frame written, not when the buffer is full.
    result = alsa->pcm_sw_params_current(pcm, sw);
    if (result >= 0) result = alsa->pcm_sw_params_set_start_threshold(pcm, sw, 1);
    if (result >= 0) result = alsa->pcm_sw_params(pcm, sw);
    alsa->pcm_sw_params_free(sw);
  }
  CloseOnExecSince(before);
  if (result < 0) {
    alsa->pcm_close(pcm);
    pcm = nullptr;
    return false;
  }
  return true;
}

bool AlsaOutput::Impl::Write(const std::int16_t* frames, std::int64_t count) {
  while (count > 0) {
    const snd_pcm_sframes_t n = alsa->pcm_writei(pcm, frames, static_cast<snd_pcm_uframes_t>(count));
    if (n == -EAGAIN) {
      alsa->pcm_wait(pcm, 10);
      continue;
    }
    if (n < 0) {
      if (alsa->pcm_recover(pcm, static_cast<int>(n), 1) < 0) return false;
      continue;
    }
    frames += n;
    count -= n;
  }
  return true;
}

// The player: waits for the first tone, opens the device, then feeds it while tones come.
void AlsaOutput::Impl::Play() {
  WaitForWake(-1);
  if (!Open()) {
    failed = true;
    return;
  }
  bool ok = true;
  while (ok) {
    std::unique_lock lock(mutex);
    const MonoTime now = clock.Now();
    if (stopping && (!synth.Pending() || now >= stopDeadline)) break;
    if (dropRequested) {
      dropRequested = false;
      streaming = false;
      lock.unlock();
      alsa->pcm_drop(pcm);
      continue;
    }
    bool first = false;
    if (!streaming) {
      if (!synth.Pending()) {
        lock.unlock();
        WaitForWake(-1);
        continue;
      }
      streaming = first = true;
      playStart = now;
      playStartFrame = synth.Cursor();
    }
    std::int64_t fill = synth.Cursor() - (playStartFrame + FramesIn(now - playStart));
    if (fill < 0) {  // the device has played all it had: count again from here
      playStart = now;
      playStartFrame = synth.Cursor();
      fill = 0;
    }
    std::int64_t count = 0;
    if (fill < LOW_FRAMES) count = TARGET_FRAMES - fill + (first ? FIRST_EXTRA_FRAMES : 0);
    const std::int64_t from = synth.Cursor();
    buffer.resize(static_cast<std::size_t>(count));
    synth.Render(buffer.data(), buffer.size());
    const bool timed = timedFrame >= from && timedFrame < from + count;
    const MonoTime call = timedCall;
    if (timed) timedFrame = -1;
    const bool idle = !synth.Pending() && synth.Cursor() - lastToneEnd >= HOLD_FRAMES;
    if (synth.Pending()) lastToneEnd = synth.End();
    if (idle) streaming = false;
    lock.unlock();

    if (first) alsa->pcm_prepare(pcm);
    if (count > 0) ok = Write(buffer.data(), count);
    if (first) CloseOnExecSince(descriptorsBefore);  // plug-ins open files as the stream starts
    if (timed) lastStartDelayNs = (clock.Now() - call).count();
    if (idle) {
      alsa->pcm_drop(pcm);  // silence only
      continue;
    }
    const std::int64_t ahead = fill + count - LOW_FRAMES;
    WaitForWake(static_cast<int>(std::max<std::int64_t>(1, ahead / MS)));
  }
  if (ok) {
    alsa->pcm_nonblock(pcm, 0);
    alsa->pcm_drain(pcm);
  } else {
    failed = true;
  }
  alsa->pcm_close(pcm);
  pcm = nullptr;
}

AlsaOutput::AlsaOutput(std::string device, Clock& clock, int volumePercent)
    : impl_(std::make_unique<Impl>(std::move(device), clock, volumePercent)) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    impl_->failed = true;
    return;
  }
  impl_->wakeRead = fds[0];
  impl_->wakeWrite = fds[1];
}

AlsaOutput::~AlsaOutput() {
  if (impl_->player.joinable()) {
    {
      std::lock_guard lock(impl_->mutex);
      impl_->stopping = true;
      impl_->stopDeadline = impl_->clock.Now() + LAST_TONES_AT_MOST;
    }
    impl_->Wake();
    impl_->player.join();
  }
  if (impl_->wakeRead >= 0) close(impl_->wakeRead);
  if (impl_->wakeWrite >= 0) close(impl_->wakeWrite);
}

void AlsaOutput::Tone(double frequencyHz, double ticks, MonoTime start, Attention) {
  if (impl_->failed) return;
  {
    std::lock_guard lock(impl_->mutex);
    Synthesiser& synth = impl_->synth;
    if (synth.End() - synth.Cursor() > MAX_BACKLOG_FRAMES) return;
    const bool afterPause = !impl_->streaming && !synth.Pending();
    if (afterPause) synth.SetOrigin(start, synth.Cursor() + PREROLL_FRAMES);
    const std::int64_t before = synth.End();
    synth.Place(frequencyHz, ticks, start);
    if (afterPause && synth.End() > before) {
      impl_->timedFrame = synth.FrameAt(start);
      impl_->timedCall = impl_->clock.Now();
    }
    if (!impl_->started) {
      impl_->started = true;
      impl_->player = std::thread([impl = impl_.get()] { impl->Play(); });
    }
  }
  impl_->Wake();
}

void AlsaOutput::Silence() {
  if (impl_->failed) return;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->synth.Clear();
    impl_->dropRequested = impl_->streaming;
    impl_->timedFrame = -1;
  }
  impl_->Wake();
}

bool AlsaOutput::Failed() const { return impl_->failed; }

MonoTime AlsaOutput::LastStartDelay() const { return MonoTime{impl_->lastStartDelayNs.load()}; }

}  // namespace platform::sound
