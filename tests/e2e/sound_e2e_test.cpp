// The speaker as a user hears it, in a real terminal with no QUORRA_ variable set: with no
// sound card the alarm rings the terminal bell (and the idle menu never does), and through the
// user's ALSA default device (here an ~/.asoundrc of type file, in place of a sound card) the
// ring, the Down cue and the chirp of the way out are measured from the samples.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "tests/e2e/quorra_drive.h"
#include "tests/e2e/tmux_session.h"
#include "tests/sound_analysis.h"

namespace e2e {
namespace {

using sound_analysis::FindTones;
using sound_analysis::TicksMs;
using sound_analysis::Tone;

class SoundE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    drive.MakeDirectory("C:\\UM");
    drive.WriteLines("C:\\QUORRAX.CFG", {"C:\\UM", "", ""});
    drive.WriteLines("C:\\UM\\MENU.DAT", {"LIST,DIR", "FILES,DIR /W"});
    drive.WriteLines("C:\\UM\\ALARMX.DAT", {"12-22-2026", "07:30", "07:30a", "ALARM", ""});
    options = drive.Quorrax();
    options.environment.erase("QUORRA_SOUND");
    options.fakeClock = FakeClock{"2026-12-22 07:29:57", 1.0, "UTC"};
    home = options.environment.at("HOME");
    std::filesystem::create_directories(home);
  }
  testing::AssertionResult WaitForAlarm() {
    return session->WaitFor("the alarm's box", [](const Screen& s) {
      return s.Text(12, 17, 49).find("ALARM ACTIVATED!") != std::string::npos;
    });
  }
  testing::AssertionResult WaitForMainScreen() {
    return session->WaitFor("the main screen", [](const Screen& s) { return MainScreenAt(s, 0, 0); });
  }
  // tmux's own command line for this session's server.
  ProcessResult Tmux(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"tmux", "-S", (session->Folder() / "sock").string(), "-f",
                                     (session->Folder() / "tmux.conf").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, {"PATH=/usr/bin:/bin", "HOME=" + home.string()});
  }
  static void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  QuorraDrive drive;
  SessionOptions options;
  std::filesystem::path home;
  std::unique_ptr<TmuxSession> session;
};

std::size_t Bells(const std::filesystem::path& output) {
  const std::string bytes = ReadWholeFile(output).value_or("");
  return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\a'));
}

TEST_F(SoundE2e, WithoutASoundCardTheAlarmRingsTheTerminalBellAndTheIdleMenuNever) {
  session = TmuxSession::Start(options);
  ASSERT_TRUE(session);
  const std::filesystem::path output = drive.Outside() / "pane-output";
  ASSERT_EQ(Tmux({"pipe-pane", "-O", "cat >> '" + output.string() + "'"}).status, 0);
  ASSERT_TRUE(WaitForMainScreen());
  SCOPED_TRACE(session->Report());
  Sleep(1000);
  EXPECT_EQ(Bells(output), 0u) << "the start-up's clicks and the idle menu ring no bell";
  ASSERT_TRUE(WaitForAlarm());
  Sleep(3000);
  const std::size_t ringing = Bells(output);
  EXPECT_GE(ringing, 4u) << "a bell while the alarm rings";
  EXPECT_LE(ringing, 8u) << "at most two bells a second";
  ASSERT_TRUE(session->SendKeys({"Space"}));
  ASSERT_TRUE(session->WaitFor("the alarm silenced", [](const Screen& s) {
    return MainScreenAt(s, 0, 0) && s.Text(12, 17, 49).find("ALARM ACTIVATED!") == std::string::npos;
  }));
  Sleep(500);
  const std::size_t afterKey = Bells(output);
  EXPECT_LE(afterKey, ringing + 1);
  Sleep(1500);
  EXPECT_EQ(Bells(output), afterKey) << "no bell once the alarm is silenced";
}

// A user trying an alarm with a faster clock (libfaketime at ten times) hears the whole ring
// in the clock's time: its 1,500 cycles, 107 seconds of that clock, end after about 11 real
// seconds, and the main screen comes back with the alarm still set, as after any ring that
// nobody answered.
TEST_F(SoundE2e, UnderATenTimesFasterClockTheUnansweredRingLastsItsHundredAndSevenSecondsOfThatClock) {
  options.fakeClock = FakeClock{"2026-12-22 07:29:50", 10.0, "UTC"};
  session = TmuxSession::Start(options);
  ASSERT_TRUE(session);
  ASSERT_TRUE(WaitForAlarm());
  SCOPED_TRACE(session->Report());
  const auto rang = std::chrono::steady_clock::now();
  ASSERT_TRUE(session->WaitFor(
      "the ring's end", [](const Screen& s) { return MainScreenAt(s, 0, 0) && s.Text(12, 17, 49).find("ALARM") == std::string::npos; },
      std::chrono::seconds(40)));
  const double realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - rang).count();
  EXPECT_GT(realSeconds, 8.0);
  EXPECT_LT(realSeconds, 25.0) << "the ring is paced by the faster clock, not by real time";
  // The clock then reads the alarm's minute plus the ring's 107 seconds, and a little more.
  const std::string shown = session->Last().Text(23, 43, 14);
  EXPECT_GE(shown, "Time 7:31:45a") << shown;
  EXPECT_LE(shown, "Time 7:32:10a") << shown;
  EXPECT_EQ(drive.Read("C:\\UM\\ALARMX.DAT"), "12-22-2026\r\n07:30\r\n07:30a\r\nALARM\r\n\r\n") << "still set";
}

// Tones of one frequency and length, to `tolerance` Hz and 0.05 ms.
bool IsTone(const Tone& t, double hz, double ticks, double tolerance) {
  return std::abs(t.frequencyHz - hz) <= tolerance && std::abs(t.lengthMs - TicksMs(ticks)) <= 0.05;
}

TEST_F(SoundE2e, TheUsersAlsaDeviceGetsTheRingTheDownCueAndTheChirpPlayedToTheEnd) {
  const std::filesystem::path capture = drive.Outside() / "alsa.wav";
  std::ofstream(home / ".asoundrc") << "pcm.!default { type file; slave.pcm { type null }; file \"" << capture.string()
                                    << "\"; format \"wav\" }\n";
  session = TmuxSession::Start(options);
  ASSERT_TRUE(session);
  ASSERT_TRUE(WaitForMainScreen());
  SCOPED_TRACE(session->Report());
  ASSERT_TRUE(WaitForAlarm());
  Sleep(1000);
  ASSERT_TRUE(session->SendKeys({"Space"}));
  ASSERT_TRUE(session->WaitFor("the alarm silenced", [](const Screen& s) {
    return MainScreenAt(s, 0, 0) && s.Text(12, 17, 49).find("ALARM ACTIVATED!") == std::string::npos;
  }));
  ASSERT_TRUE(session->WaitForQuiet(std::chrono::milliseconds(600), {1, 2, 24, 25}));
  ASSERT_TRUE(session->SendKeys({"Down"}));
  Sleep(500);
  ASSERT_TRUE(session->SendKeys({"Escape"}));  // to the prompt, with the chirp
  ASSERT_TRUE(session->WaitForExit());

  const auto wav = sound_analysis::ReadWav(capture.string());
  ASSERT_TRUE(wav) << "no WAV from the ALSA device";
  EXPECT_EQ(wav->sampleRate, 44100);
  EXPECT_EQ(wav->channels, 1);
  EXPECT_EQ(wav->bits, 16);
  const auto tones = FindTones(wav->samples, wav->sampleRate);
  // The ring: alternating tones of 2650 and 2350 Hz, 0.65 tick each, for about a second.
  std::size_t ringFirst = 0, ringCount = 0;
  for (std::size_t i = 0; i < tones.size(); ++i) {
    if (IsTone(tones[i], 2650, 0.65, 8) || IsTone(tones[i], 2350, 0.65, 8)) {
      if (ringCount == 0) ringFirst = i;
      ++ringCount;
    }
  }
  ASSERT_GE(ringCount, 20u);
  for (std::size_t i = ringFirst; i < ringFirst + ringCount; ++i) {
    EXPECT_TRUE(IsTone(tones[i], (i - ringFirst) % 2 == 0 ? 2650 : 2350, 0.65, 8)) << i << ": " << tones[i];
  }
  // The Down cue (854 and 354 Hz, 0.05 tick each), then the chirp at the very end: the program
  // ends as it queues it, and it is played whole.
  ASSERT_GE(tones.size(), 5u);
  const std::size_t n = tones.size();
  bool downCue = false;
  for (std::size_t i = ringFirst + ringCount; i + 1 < n; ++i) {
    downCue = downCue || (IsTone(tones[i], 854, 0.05, 8) && IsTone(tones[i + 1], 354, 0.05, 8));
  }
  EXPECT_TRUE(downCue) << "the Down cue";
  if (!downCue) for (std::size_t i = ringFirst + ringCount; i < n; ++i) ADD_FAILURE() << tones[i];
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(IsTone(tones[n - 3 + k], 300 + 125 * k, 1, 2)) << "chirp tone " << k << ": " << tones[n - 3 + k];
  }
}

}  // namespace
}  // namespace e2e
