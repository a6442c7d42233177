// The ALSA output on a real ALSA device of type file (what it is given is written to a WAV
// file, in place of a sound card): the tones measured from the capture, the ring's cycles
// joined without gaps, a silence that stops the device at once, a device that does not open,
// and no descriptor of the device left for a child to inherit.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "platform/headless/headless.h"
#include "platform/sound/alsa_output.h"
#include "platform/sound/synthesiser.h"
#include "tests/sound_analysis.h"

namespace platform::sound {
namespace {

using sound_analysis::FindTones;
using sound_analysis::TicksMs;

double MsBetween(MonoTime a, MonoTime b) { return static_cast<double>((b - a).count()) / 1e6; }

class AlsaOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(config) << "pcm.capture { type file; slave.pcm { type null }; file \"" << capture
                          << "\"; format \"wav\" }\n";
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
  }
  void TearDown() override { unsetenv("ALSA_CONFIG_PATH"); }
  std::vector<sound_analysis::Tone> Captured() {
    const auto wav = sound_analysis::ReadWav(capture);
    EXPECT_TRUE(wav) << "no WAV file from the device";
    if (!wav) return {};
    EXPECT_EQ(wav->sampleRate, SAMPLE_RATE);
    EXPECT_EQ(wav->channels, 1);
    return FindTones(wav->samples, wav->sampleRate);
  }
  void Sleep(double ms) { clock.SleepUntil(clock.Now() + MonoTime{static_cast<long long>(ms * 1e6)}); }

  TempFolder folder;
  std::string config = folder.Path() + "/asound.conf";
  std::string capture = folder.Path() + "/capture.wav";
  HostClock clock;
};

TEST_F(AlsaOutputTest, TheChirpReachesTheDeviceWithItsFrequenciesAndLengths) {
  {
    AlsaOutput output("capture", clock, DEFAULT_VOLUME_PERCENT);
    const MonoTime start = clock.Now();
    for (int i = 0; i < 3; ++i) output.Tone(300 + 125 * i, 1, start + TicksToDuration(i), Attention::CUE);
  }  // the end plays what is queued
  const auto tones = Captured();
  ASSERT_EQ(tones.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(tones[i].frequencyHz, 300 + 125 * i, 1.5) << tones[i];
    EXPECT_NEAR(tones[i].lengthMs, TicksMs(1), 0.05) << tones[i];
  }
  EXPECT_LE(tones[0].startMs, 10) << "the first sample within 10 ms of the stream's start";
}

// Tones queued faster than the device plays them (a clock running ahead of real time) pile up
// no more than three seconds: the rest are dropped, not played on long after their time.
TEST_F(AlsaOutputTest, TonesQueuedFasterThanTheDevicePlaysWaitAtMostThreeSeconds) {
  {
    AlsaOutput output("capture", clock, DEFAULT_VOLUME_PERCENT);
    const MonoTime start = clock.Now();
    for (int i = 0; i < 100; ++i) output.Tone(i % 2 == 0 ? 2650 : 2350, 2, start + TicksToDuration(2 * i), Attention::ALERT);
    Sleep(5000);  // 100 tones of 2 ticks: 11 seconds of them
  }
  const auto tones = Captured();
  ASSERT_FALSE(tones.empty());
  const double lastEndMs = tones.back().startMs + tones.back().lengthMs;
  EXPECT_GT(lastEndMs, 2900) << tones.back();
  EXPECT_LT(lastEndMs, 3400) << tones.back();
}

TEST_F(AlsaOutputTest, TheRingsCyclesQueuedAsEachEndsJoinWithoutAGap) {
  std::vector<double> lateMs;  // how long after the queue's end each cycle was queued
  {
    AlsaOutput output("capture", clock, DEFAULT_VOLUME_PERCENT);
    MonoTime queueEnd = clock.Now();
    const MonoTime slot = TicksToDuration(21.0 / 32);  // 0.65 tick, counted in 1/32 tick
    for (int cycle = 0; cycle < 20; ++cycle) {
      MonoTime start = std::max(clock.Now(), queueEnd);
      lateMs.push_back(MsBetween(queueEnd, start));
      output.Tone(2650, 0.65, start, Attention::ALERT);
      output.Tone(2350, 0.65, start + slot, Attention::ALERT);
      queueEnd = start + 2 * slot;
      clock.SleepUntil(queueEnd);
    }
  }
  const auto tones = Captured();
  ASSERT_EQ(tones.size(), 40u);
  // A cycle starts when it was queued: the lead keeps the device from running dry first. A
  // machine too loaded to run the output's thread in time may still open a gap now and then;
  // a join that is systematically late is the fault this looks for.
  int gaps = 0;
  std::string late;
  for (std::size_t i = 0; i < tones.size(); ++i) {
    EXPECT_NEAR(tones[i].frequencyHz, i % 2 == 0 ? 2650 : 2350, 8) << i << ": " << tones[i];
    EXPECT_NEAR(tones[i].lengthMs, TicksMs(0.65), 0.05) << i << ": " << tones[i];
    if (i > 0) {
      const double queuedLate = i % 2 == 0 ? lateMs[i / 2] : 0;
      if (tones[i].startMs - tones[i - 1].startMs >= TicksMs(21.0 / 32) + queuedLate + 1) {
        ++gaps;
        late += " " + std::to_string(i);
      }
    }
  }
  EXPECT_LE(gaps, 3) << "gaps before tones" << late;
}

TEST_F(AlsaOutputTest, ASilenceStopsTheToneOnTheDeviceWithin20Milliseconds) {
  MonoTime called, silenced;
  {
    AlsaOutput output("capture", clock, DEFAULT_VOLUME_PERCENT);
    called = clock.Now();
    output.Tone(2650, 100, called, Attention::ALERT);  // five and a half seconds
    Sleep(300);
    silenced = clock.Now();
    output.Silence();
    Sleep(100);
  }
  const auto tones = Captured();
  ASSERT_EQ(tones.size(), 1u);
  // The capture's first frame went to the device when the tone was called; nothing of the
  // tone follows the silence by more than 20 ms. (How closely the capture keeps up with the
  // clock before that is the benchmark's business: a loaded machine lets it fall behind.)
  const double endMs = tones[0].startMs + tones[0].lengthMs;
  EXPECT_LE(endMs, MsBetween(called, silenced) + 20) << tones[0];
  EXPECT_GT(endMs, 0.5 * MsBetween(called, silenced)) << "the tone played until the silence: " << tones[0];
}

TEST_F(AlsaOutputTest, ADeviceThatDoesNotOpenMakesTheOutputFail) {
  AlsaOutput output("quorra_no_such_device", clock, DEFAULT_VOLUME_PERCENT);
  EXPECT_FALSE(output.Failed());
  output.Tone(2650, 0.65, clock.Now(), Attention::ALERT);
  for (int i = 0; i < 200 && !output.Failed(); ++i) Sleep(5);
  EXPECT_TRUE(output.Failed());
}

std::set<int> InheritedDescriptors() {
  std::set<int> fds;
  DIR* dir = opendir("/proc/self/fd");
  while (const dirent* entry = dir ? readdir(dir) : nullptr) {
    const int fd = std::atoi(entry->d_name);
    if (entry->d_name[0] != '.' && fd != dirfd(dir) && !(fcntl(fd, F_GETFD) & FD_CLOEXEC)) fds.insert(fd);
  }
  if (dir) closedir(dir);
  return fds;
}

TEST_F(AlsaOutputTest, NoDescriptorOfTheDeviceIsLeftForAChildToInherit) {
  const std::set<int> before = InheritedDescriptors();
  AlsaOutput output("capture", clock, DEFAULT_VOLUME_PERCENT);
  output.Tone(440, 2, clock.Now(), Attention::CUE);
  for (int i = 0; i < 200 && !std::ifstream(capture); ++i) Sleep(5);
  Sleep(20);
  const std::set<int> after = InheritedDescriptors();
  for (int fd : after) {
    char target[256] = {};
    [[maybe_unused]] const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    EXPECT_TRUE(before.count(fd)) << "descriptor " << fd << " (" << target << ") is inherited";
  }
}

}  // namespace
}  // namespace platform::sound
