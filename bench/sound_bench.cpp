// The speaker's ALSA output on an ALSA file device (no sound card here): the CPU that playing
// costs per second of the alarm's ring, and the time from a tone's call, after a pause, to its
// first sample handed to the device.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/sound/alsa_output.h"
#include "platform/sound/synthesiser.h"

namespace {

using platform::MonoTime;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void UseFileDevice() {
  const auto folder = std::filesystem::temp_directory_path() / "quorra-sound-bench";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "asound.conf") << "pcm.capture { type file; slave.pcm { type null }; file \""
                                        << (folder / "capture.wav").string() << "\"; format \"wav\" }\n";
  setenv("ALSA_CONFIG_PATH", (folder / "asound.conf").c_str(), 1);
}

// The ring as the menu plays it: two tones of 0.65 tick, the next cycle queued as one ends.
void BM_AlarmRingCpuPerSecondOfSound(benchmark::State& state) {
  UseFileDevice();
  platform::HostClock clock;
  for (auto _ : state) {
    platform::sound::AlsaOutput output("capture", clock, platform::sound::DEFAULT_VOLUME_PERCENT);
    const MonoTime slot = platform::TicksToDuration(21.0 / 32);
    const MonoTime begin = clock.Now();
    const double cpuBefore = CpuSeconds();
    MonoTime queueEnd = begin;
    while (clock.Now() - begin < std::chrono::seconds(3)) {
      const MonoTime start = std::max(clock.Now(), queueEnd);
      output.Tone(2650, 0.65, start, platform::Attention::ALERT);
      output.Tone(2350, 0.65, start + slot, platform::Attention::ALERT);
      queueEnd = start + 2 * slot;
      clock.SleepUntil(queueEnd);
    }
    const double seconds = static_cast<double>((clock.Now() - begin).count()) / 1e9;
    state.counters["cpu_percent_of_a_core"] = (CpuSeconds() - cpuBefore) / seconds * 100;
  }
}
BENCHMARK(BM_AlarmRingCpuPerSecondOfSound)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ToneCallToFirstSampleOnTheDevice(benchmark::State& state) {
  UseFileDevice();
  platform::HostClock clock;
  platform::sound::AlsaOutput output("capture", clock, platform::sound::DEFAULT_VOLUME_PERCENT);
  double totalMs = 0, worstMs = 0;
  int count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    clock.SleepUntil(clock.Now() + std::chrono::milliseconds(300));  // the device stops between cues
    const MonoTime before = output.LastStartDelay();
    state.ResumeTiming();
    output.Tone(854, 0.05, clock.Now(), platform::Attention::CUE);
    while (output.LastStartDelay() == before) clock.SleepUntil(clock.Now() + std::chrono::microseconds(50));
    const double ms = static_cast<double>(output.LastStartDelay().count()) / 1e6;
    totalMs += ms;
    worstMs = std::max(worstMs, ms);
    ++count;
  }
  state.counters["mean_ms"] = totalMs / count;
  state.counters["worst_ms"] = worstMs;
}
BENCHMARK(BM_ToneCallToFirstSampleOnTheDevice)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
