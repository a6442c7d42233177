// The square wave measured from its samples: the exact frequency and length of each tone, the
// ramps at its edges, the volume, silence between tones, and what a silence drops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/sound/synthesiser.h"
#include "tests/sound_analysis.h"

namespace platform::sound {
namespace {

using sound_analysis::FindTones;
using sound_analysis::TicksMs;

// Renders the next frames from where the last call stopped. Sample 0 of the result is therefore
// the synthesiser's cursor, not time zero, once something has been rendered before.
std::vector<std::int16_t> Render(Synthesiser& synth, std::int64_t frames) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames));
  synth.Render(out.data(), out.size());
  return out;
}

// MonoTime counts nanoseconds, so 20 ms becomes 20,000,000. A fraction of a nanosecond is cut off.
MonoTime Ms(double ms) { return MonoTime{static_cast<long long>(ms * 1e6)}; }

struct ToneCase {
  const char* name;
  double frequencyHz, ticks;
};

void PrintTo(const ToneCase& c, std::ostream* out) { *out << c.name; }

class SynthesiserToneTest : public ::testing::TestWithParam<ToneCase> {};

TEST_P(SynthesiserToneTest, PlaysTheExactFrequencyForTheToneLengthToTheSample) {
  const ToneCase& c = GetParam();
  Synthesiser synth(DEFAULT_VOLUME_PERCENT);
  synth.Place(c.frequencyHz, c.ticks, Ms(10));
  // Three seconds hold the longest case with room to spare: 18 ticks are about 989 ms, after a
  // start at 10 ms.
  const auto samples = Render(synth, SAMPLE_RATE * 3);
  const auto tones = FindTones(samples, SAMPLE_RATE);
  ASSERT_EQ(tones.size(), 1u);
  // The tolerance grows with the frequency: about 2.2 Hz at 93 Hz and 7.3 Hz at 2650 Hz.
  EXPECT_NEAR(tones[0].frequencyHz, c.frequencyHz, c.frequencyHz * 0.002 + 2) << tones[0];
  // One sample is about 0.023 ms, and neither the length nor the start may be off by more.
  EXPECT_NEAR(tones[0].lengthMs, TicksMs(c.ticks), 1000.0 / SAMPLE_RATE) << tones[0];
  EXPECT_NEAR(tones[0].startMs, 10, 1000.0 / SAMPLE_RATE) << tones[0];
}

INSTANTIATE_TEST_SUITE_P(Tones, SynthesiserToneTest,
                         ::testing::Values(ToneCase{"Click854HzFor005Tick", 854, 0.05},
                                           ToneCase{"Chirp300HzForOneTick", 300, 1},
                                           ToneCase{"Ring2650HzFor065Tick", 2650, 0.65},
                                           ToneCase{"Ring2350HzFor065Tick", 2350, 0.65},
                                           ToneCase{"Event93HzFor18Ticks", 93, 18},
                                           ToneCase{"Sweep1203HzFor005Tick", 1203, 0.05}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SynthesiserTest, TonesPlacedBackToBackStayApartAndKeepTheirOwnFrequencies) {
  Synthesiser synth(DEFAULT_VOLUME_PERCENT);
  const MonoTime tick = TicksToDuration(1);
  // Each tone starts exactly where the one before ends, so there is no silence to tell them apart
  // by.
  for (int i = 0; i < 3; ++i) synth.Place(300 + 125 * i, 1, tick * i);
  const auto tones = FindTones(Render(synth, SAMPLE_RATE / 2), SAMPLE_RATE);
  ASSERT_EQ(tones.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(tones[i].frequencyHz, 300 + 125 * i, 1.5) << tones[i];
    EXPECT_NEAR(tones[i].lengthMs, TicksMs(1), 0.05) << tones[i];
  }
}

TEST(SynthesiserTest, ATimeBetweenTonesIsSilence) {
  Synthesiser synth(DEFAULT_VOLUME_PERCENT);
  synth.Place(854, 0.05, Ms(0));
  synth.Place(354, 0.05, Ms(20));
  const auto samples = Render(synth, SAMPLE_RATE / 10);
  const auto tones = FindTones(samples, SAMPLE_RATE);
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_NEAR(tones[1].startMs, 20, 0.05);
  // Checks each sample of the gap for exact zero. ASSERT stops at the first bad one instead of
  // reporting hundreds.
  for (std::size_t i = tones[0].last + 1; i < tones[1].first; ++i) ASSERT_EQ(samples[i], 0) << "sample " << i;
}

TEST(SynthesiserTest, EdgesRampInsteadOfJumpingAndThePeakFollowsTheVolume) {
  // Volume 0 goes through the same checks: the peak is 0, and samples that stay at 0 still count
  // as not falling.
  for (int volume : {0, 40, 100}) {
    Synthesiser synth(volume);
    synth.Place(440, 1, Ms(0));
    const auto samples = Render(synth, SAMPLE_RATE / 10);
    // The comparison is by magnitude, so the element found may be negative, hence the outer abs.
    const int peak = std::abs(*std::max_element(samples.begin(), samples.end(),
                                                [](int a, int b) { return std::abs(a) < std::abs(b); }));
    // At volume 40 the peak is 32767 * 40 / 100 = 13106.
    EXPECT_NEAR(peak, 32767 * volume / 100, 2) << "volume " << volume;
    EXPECT_LE(std::abs(samples[0]), peak / 10 + 1) << "the first sample starts near silence";
    // Within the ramp (0.3 ms, 13 frames) the wave grows step by step.
    for (int i = 1; i < 6; ++i) EXPECT_GE(std::abs(samples[i]), std::abs(samples[i - 1])) << "volume " << volume;
  }
}

TEST(SynthesiserTest, ClearFadesThePlayingToneOutWithinARampAndDropsTheRest) {
  Synthesiser synth(DEFAULT_VOLUME_PERCENT);
  synth.Place(2650, 100, Ms(0));
  synth.Place(2350, 100, Ms(0) + TicksToDuration(100));
  // Plays 441 frames, 10 ms, so that the tone is far past its opening ramp and at full level when
  // Clear comes.
  Render(synth, SAMPLE_RATE / 100);
  synth.Clear();
  const auto after = Render(synth, SAMPLE_RATE / 10);
  // The second tone was not due until 100 ticks, long after the frames rendered here, so nothing
  // pending means that Clear dropped it.
  EXPECT_FALSE(synth.Pending());
  // 0.3 ms are 13.2 frames at 44100 Hz, rounded up to whole frames.
  constexpr std::size_t RAMP = 14;  // 0.3 ms
  const int full = 32767 * DEFAULT_VOLUME_PERCENT / 100;
  // With full at 13106, the first sample after Clear must exceed 11795, and sample 12 must be
  // below 2621.
  EXPECT_GT(std::abs(after[0]), full * 9 / 10) << "no jump down";
  EXPECT_LT(std::abs(after[RAMP - 2]), full / 5) << "faded out";
  EXPECT_TRUE(std::all_of(after.begin() + RAMP, after.end(), [](std::int16_t v) { return v == 0; }));
}

TEST(SynthesiserTest, ClearBeforeAToneHasStartedDropsItWhole) {
  Synthesiser synth(DEFAULT_VOLUME_PERCENT);
  synth.Place(2650, 1, Ms(5));
  // Nothing has been rendered and the tone is due only at 5 ms, so there is no sound to fade and
  // each sample must be zero.
  synth.Clear();
  const auto after = Render(synth, SAMPLE_RATE / 10);
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](std::int16_t v) { return v == 0; }));
}

TEST(SynthesiserTest, ALateToneStartsAtOnceAndTheTonesAfterItKeepTheirDistance) {
  Synthesiser synth(DEFAULT_VOLUME_PERCENT);
  Render(synth, SAMPLE_RATE / 10);  // 100 ms have been rendered
  // Due at 50 ms, but the cursor is already at 100 ms, so the tone starts 50 ms late, at sample 0
  // of the next render.
  synth.Place(500, 1, Ms(50));
  // Its own time, about 110 ms, is still ahead of the cursor, yet it moves by the same 50 ms to
  // about 160 ms. Without that shift it would cut into the first tone, which now lasts until about
  // 155 ms.
  synth.Place(700, 1, Ms(50) + TicksToDuration(1) + Ms(5));
  const auto tones = FindTones(Render(synth, SAMPLE_RATE / 2), SAMPLE_RATE);
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_NEAR(tones[0].startMs, 0, 0.05) << "from the cursor on";
  EXPECT_NEAR(tones[1].startMs - tones[0].startMs, TicksMs(1) + 5, 0.05);
}

}  // namespace
}  // namespace platform::sound
