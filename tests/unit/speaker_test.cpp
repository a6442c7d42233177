// The speaker's tone queue in time, its errors, and its log.
#include <gtest/gtest.h>

#include "platform/console/console.h"
#include "platform/headless/headless.h"
#include "platform/sound/speaker.h"

namespace platform {
namespace {

class SpeakerTest : public ::testing::Test {
 protected:
  double Ticks() { return static_cast<double>(clock.Now().count()) / 1e9 * TICKS_PER_SECOND; }
  HeadlessClock clock;
  HeadlessDevice device{clock};
  Console console{device, clock};
  std::vector<std::string> log;
  Speaker speaker{console, MakeLogOutput([this](const std::string& line) { log.push_back(line); })};
};

TEST_F(SpeakerTest, TonesQueueAndReturnAtOnceAndMusicWaitsForThem) {
  speaker.Sound(854, 0.05);
  speaker.Sound(300, 1);
  EXPECT_EQ(clock.Now().count(), 0);
  speaker.Music("MFO0T255L64");
  EXPECT_NEAR(Ticks(), 2.0 / 32 + 1, 1e-6) << "0.05 ticks count as 2/32";
  speaker.Sound(354, 0.05);
  EXPECT_EQ(log, (std::vector<std::string>{"tone 854 0.05", "tone 300 1", "music MFO0T255L64", "tone 354 0.05"}));
}

TEST_F(SpeakerTest, EveryToneLastsAtLeastOneThirtySecondOfATick) {
  speaker.Sound(500, 0.001);
  speaker.Music("MFO0T132L24");
  EXPECT_NEAR(Ticks(), 1.0 / 32, 1e-6);
}

// The waits of a rhythm end a little late (by the wake-up's latency); a tone queued
// within two milliseconds of the queue's end still follows on from it, so that a hundred tones
// last what they add up to.
TEST_F(SpeakerTest, AToneQueuedJustAfterTheQueueEndsJoinsIt) {
  device.SetGraceAfterScript(60);  // the rhythm takes longer than the script's usual grace
  for (int i = 0; i < 100; ++i) {
    speaker.Sound(854, 1);
    speaker.Music("MFO0T255L64");
    clock.Advance(std::chrono::microseconds(1900));
  }
  EXPECT_NEAR(static_cast<double>(speaker.QueueEnd().count()) / 1e9 * TICKS_PER_SECOND, 100, 1e-6);
  clock.Advance(std::chrono::milliseconds(3));  // a pause: the next tone starts when it is queued
  const MonoTime queued = clock.Now();
  speaker.Sound(854, 1);
  EXPECT_EQ(speaker.QueueEnd(), queued + TicksToDuration(1));
}

TEST_F(SpeakerTest, ATonePlaysAfterTheQueueEvenWhenTimeHasPassed) {
  speaker.Sound(400, 2);
  clock.Advance(TicksToDuration(1));
  speaker.Sound(400, 2);
  EXPECT_NEAR(static_cast<double>(speaker.QueueEnd().count()) / 1e9 * TICKS_PER_SECOND, 4, 1e-6);
  clock.Advance(TicksToDuration(10));
  speaker.Sound(400, 2);
  EXPECT_NEAR(static_cast<double>(speaker.QueueEnd().count()) / 1e9 * TICKS_PER_SECOND, 13, 1e-6);
}

TEST_F(SpeakerTest, ZeroTicksSilencesAndEmptiesTheQueue) {
  speaker.Sound(2650, 100);
  speaker.Sound(100, 0);
  speaker.Music("MFO0T132L24");
  EXPECT_EQ(clock.Now().count(), 0);
  EXPECT_EQ(log.back(), "music MFO0T132L24");
  EXPECT_EQ(log[1], "silence");
}

TEST_F(SpeakerTest, BadArgumentsAreError5) {
  EXPECT_EQ(ErrorOf([&] { speaker.Sound(36, 1); }), 5);
  EXPECT_EQ(ErrorOf([&] { speaker.Sound(37, 1); }), 0);
  EXPECT_EQ(ErrorOf([&] { speaker.Sound(440, -1); }), 5);
  EXPECT_EQ(ErrorOf([&] { speaker.Music("MBT120L4CDE"); }), 5);
  EXPECT_EQ(ErrorOf([&] { speaker.Music(""); }), 5);
}

TEST_F(SpeakerTest, WhatIsDrawnIsShownBeforeTheToneIsWaitedFor) {
  console.Print("B");
  speaker.Sound(854, 10);
  const int presentsBefore = device.PresentCount();
  speaker.Music("MFO0T132L24");
  EXPECT_EQ(device.Shown().Char(1, 1), 'B');
  EXPECT_GT(device.PresentCount(), presentsBefore) << "the wait shows the picture";
  ASSERT_FALSE(device.Waits().empty());
  EXPECT_EQ(device.Waits().front().end, TicksToDuration(10)) << "and then waits the tone's length";
}

TEST_F(SpeakerTest, TrapsAreServedWhileMusicWaits) {
  int runs = 0;
  console.SetTrap(1, [&] { ++runs; });
  console.TrapOn(1);
  device.PressExtended(key::F1);
  speaker.Sound(300, 5);
  speaker.Music("MFO0T132L24");
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace platform
