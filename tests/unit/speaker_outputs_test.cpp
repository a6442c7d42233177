// The speaker's outputs as QUORRA_SOUND and QUORRA_VOLUME choose them: the WAV file in time with
// the clock (header valid after every write), the terminal bell for alerts only, and the
// settings that are understood or named as wrong.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/console/console.h"
#include "platform/headless/headless.h"
#include "platform/sound/bell_output.h"
#include "platform/sound/sound_setting.h"
#include "platform/sound/speaker.h"
#include "platform/sound/synthesiser.h"
#include "platform/sound/wav_output.h"
#include "tests/sound_analysis.h"

namespace platform::sound {
namespace {

using sound_analysis::FindTones;
using sound_analysis::ReadWav;
using sound_analysis::TicksMs;

// Fixture for a Speaker that writes a WAV file under a clock that moves only when a test advances
// it or Music waits. The order of the members matters: path is built from folder, device and
// console refer to clock, and speaker comes last so that it is destroyed first, while the console,
// the clock and the folder it writes to still exist.
class WavOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string problem;
    // A null output comes with its reason in problem. The fatal ASSERT in SetUp keeps the test
    // body from running with a null speaker.
    auto output = MakeWavOutput(path, clock, DEFAULT_VOLUME_PERCENT, problem);
    ASSERT_TRUE(output) << problem;
    speaker = std::make_unique<Speaker>(console, std::move(output));
  }
  // Reads the file as it stands on disk, also while the speaker still has it open. An unreadable
  // file fails the test but yields an empty Wav, so callers go on to their own checks instead of
  // dereferencing an empty optional.
  sound_analysis::Wav Wav() {
    auto wav = ReadWav(path);
    EXPECT_TRUE(wav) << "not a WAV file";
    return wav.value_or(sound_analysis::Wav{});
  }
  TempFolder folder;
  std::string path = folder.Path() + "/speaker.wav";
  HeadlessClock clock;
  HeadlessDevice device{clock};
  Console console{device, clock};
  std::unique_ptr<Speaker> speaker;
};

TEST_F(WavOutputTest, TheFileIsMonoSixteenBitAt44100HzWithAValidHeaderAfterEveryWrite) {
  for (int i = 0; i < 3; ++i) {
    speaker->Sound(300 + 125 * i, 1);
    // One tick is about 55 ms, so after these 40 ms the tone is still sounding and Music waits out
    // the remaining 15 ms or so.
    clock.Advance(std::chrono::milliseconds(40));
    speaker->Music("MFO0T132L24");
    const auto wav = Wav();
    EXPECT_EQ(wav.sampleRate, 44100);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.bits, 16);
    // The header takes 44 bytes, so the size it declares plus 44 must equal the size of the file.
    // The speaker is still alive here, which means the header has to be right without the file
    // being closed first.
    EXPECT_EQ(wav.declaredDataBytes + 44, wav.fileBytes) << "after write " << i;
  }
}

TEST_F(WavOutputTest, SilenceBeforeAndBetweenTonesIsWrittenInTimeWithTheClock) {
  clock.Advance(std::chrono::milliseconds(250));
  speaker->Sound(854, 0.05);
  speaker->Music("MFO0T255L64");
  clock.Advance(std::chrono::milliseconds(100));
  speaker->Sound(354, 0.05);
  // Destroying the speaker ends the output, which writes the tone still queued. Read before this,
  // the capture could lack the second tone.
  speaker.reset();
  const auto tones = FindTones(Wav().samples, SAMPLE_RATE);
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_NEAR(tones[0].startMs, 250, 0.05);
  // The queue counts in 1/32 tick, so 0.05 tick (1.6/32) takes up 2/32, about 3.4 ms. Music waits
  // for that, then the clock moves 100 ms, and the second tone starts about 103.4 ms after the
  // first. The sound itself keeps its 0.05 tick, about 2.7 ms, as the next check shows.
  EXPECT_NEAR(tones[1].startMs - tones[0].startMs, TicksMs(2.0 / 32) + 100, 0.05);
  EXPECT_NEAR(tones[1].lengthMs, TicksMs(0.05), 0.05);
}

TEST_F(WavOutputTest, ASilenceCutsTheToneWhereTheClockIsAndTheEndPlaysAtMostASecondMore) {
  speaker->Sound(2650, 100);  // about 5.5 seconds
  clock.Advance(std::chrono::milliseconds(300));
  // Zero ticks means silence whatever the frequency. It empties the queue, so the next tone starts
  // at 300 ms and not after the 5.5 seconds of the first.
  speaker->Sound(100, 0);
  speaker->Sound(2350, 100);
  speaker.reset();
  const auto tones = FindTones(Wav().samples, SAMPLE_RATE);
  ASSERT_EQ(tones.size(), 2u);
  // The 300 ms the clock has moved, plus the 0.3 ms ramp that fades the tone out instead of
  // cutting it off.
  EXPECT_NEAR(tones[0].lengthMs, 300.3, 0.05) << "fading out over 0.3 ms " << tones[0];
  EXPECT_NEAR(tones[1].lengthMs, 1000, 0.05) << "queued at the end: one second of it " << tones[1];
}

// The cycle: the menu ends with the Esc chirp queued, the next run of the menu starts on the
// same file within a moment and plays its first cue. The capture holds both, the chirp whole.
TEST_F(WavOutputTest, TheNextRunGoesOnWithTheCaptureSoTheChirpQueuedAtTheEndStaysWhole) {
  // Queues 300, 425 and 550 Hz. Nothing waits for them, so the clock still stands at zero when the
  // speaker goes and the whole chirp has to be written by the ending.
  for (int hz = 300; hz <= 600; hz += 125) speaker->Sound(hz, 1);
  speaker.reset();  // the program ends
  // A second clock, device and console stand in for a new process: its time starts from zero
  // again, and the path of the file is all the two runs share.
  HeadlessClock nextClock;
  HeadlessDevice nextDevice{nextClock};
  Console nextConsole{nextDevice, nextClock};
  std::string problem;
  auto next = MakeWavOutput(path, nextClock, DEFAULT_VOLUME_PERCENT, problem);
  ASSERT_TRUE(next) << problem;
  Speaker nextSpeaker(nextConsole, std::move(next));
  nextSpeaker.Sound(854, 0.1);
  // The cue of 0.1 tick lasts about 5.5 ms, so it is over well within these 50 ms. The file is
  // then read with the second speaker still alive.
  nextClock.Advance(std::chrono::milliseconds(50));
  nextSpeaker.Music("MFO0T255L64");
  const auto wav = Wav();
  EXPECT_EQ(wav.declaredDataBytes + 44, wav.fileBytes);
  const auto tones = FindTones(wav.samples, SAMPLE_RATE);
  // Three tones of the chirp and one cue. Fewer would mean that the second run had overwritten or
  // cut the first one's sound.
  ASSERT_EQ(tones.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(tones[i].frequencyHz, 300 + 125 * i, 2) << tones[i];
    EXPECT_NEAR(tones[i].lengthMs, TicksMs(1), 0.05) << tones[i];
  }
  EXPECT_NEAR(tones[3].frequencyHz, 854, 8) << tones[3];
}

// A file that is no capture of ours, or one last written more than a minute ago, is begun anew.
TEST_F(WavOutputTest, AFileThatIsNoRecentCaptureIsBegunAnew) {
  // Leaves a genuine capture behind, so that in the first case only the age of the file speaks
  // against going on with it.
  speaker->Sound(300, 1);
  speaker.reset();
  struct Case {
    const char* name;
    std::function<void()> prepare;
  };
  // The two cases part the two conditions: the first file has valid contents but an old
  // modification time, the second was written just now but has the wrong contents. Either alone
  // must be enough to start afresh.
  for (const Case& c : {Case{"a capture of two minutes ago",
                             [&] {
                               timespec old[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
                               utimensat(AT_FDCWD, path.c_str(), old, 0);
                             }},
                        Case{"a text file", [&] { std::ofstream(path, std::ios::trunc) << "not a capture\n"; }}}) {
    SCOPED_TRACE(c.name);
    c.prepare();
    std::string problem;
    auto next = MakeWavOutput(path, clock, DEFAULT_VOLUME_PERCENT, problem);
    ASSERT_TRUE(next) << problem;
    // No tone was played and the clock has not moved, so closing the output leaves just the 44
    // bytes of the header. Anything more would be left over from the earlier file.
    next.reset();
    const auto wav = Wav();
    EXPECT_EQ(wav.fileBytes, 44u);
    EXPECT_EQ(wav.declaredDataBytes, 0u);
  }
}

TEST(WavOutputErrorTest, AFileThatCannotBeMadeIsNamedWithItsReason) {
  HeadlessClock clock;
  std::string problem;
  EXPECT_FALSE(MakeWavOutput("/nonexistent-folder/x.wav", clock, 40, problem));
  // This is the system's bare text for the error, without the path. The caller adds the setting
  // and the fallback, as AWavFileThatCannotBeMadeIsNamedAndAutoIsUsed shows.
  EXPECT_EQ(problem, "No such file or directory");
}

struct SettingCase {
  const char* name;
  const char* sound;   // QUORRA_SOUND, null: unset
  const char* volume;  // QUORRA_VOLUME, null: unset
  OutputKind kind;
  const char* target;
  int volumePercent;
  const char* warning;  // the start of the warning, null: none
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SettingCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const SettingCase& c, std::ostream* out) { *out << c.name; }

class SoundSettingTest : public ::testing::TestWithParam<SettingCase> {};

TEST_P(SoundSettingTest, IsReadOrNamedAsWrongWithTheDefaultUsed) {
  const SettingCase& c = GetParam();
  Environment env;
  // A null leaves the variable unset, which is not the same as setting it to an empty string.
  if (c.sound) env.Set("QUORRA_SOUND", c.sound);
  if (c.volume) env.Set("QUORRA_VOLUME", c.volume);
  std::vector<std::string> warnings;
  const SoundSetting setting = ReadSoundSetting(env, warnings);
  EXPECT_EQ(setting.kind, c.kind);
  EXPECT_EQ(setting.target, c.target);
  EXPECT_EQ(setting.volumePercent, c.volumePercent);
  if (c.warning) {
    // Fatal, because the next line reads warnings[0].
    ASSERT_EQ(warnings.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests for a prefix and lets a
    // case give just the beginning of a long warning.
    EXPECT_EQ(warnings[0].rfind(c.warning, 0), 0u) << warnings[0];
  } else {
    // The message is evaluated only when the check fails, and then warnings[0] exists.
    EXPECT_TRUE(warnings.empty()) << warnings[0];
  }
}

constexpr const char* ON_WARNING =
    "QUORRA_SOUND=on is not understood; the allowed values are auto, alsa, alsa:DEVICE, bell, wav:PATH, "
    "log:PATH and off. Using auto.";

// The two settings fall back separately: a volume of 101 becomes 40 while the output stays off.
// Only the first colon parts the kind from its target, so alsa:hw:1,0 gives the device hw:1,0. In
// the control byte cases the doubled backslash of the expected text stands for the visible
// characters \x1b, not the byte. The names become part of the test names, so they must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Values, SoundSettingTest,
    ::testing::Values(SettingCase{"NothingSetIsAutoAtVolume40", nullptr, nullptr, OutputKind::AUTO, "", 40, nullptr},
                      SettingCase{"Auto", "auto", nullptr, OutputKind::AUTO, "", 40, nullptr},
                      SettingCase{"AlsaIsTheDefaultDevice", "alsa", nullptr, OutputKind::ALSA, "default", 40, nullptr},
                      SettingCase{"AlsaWithADevice", "alsa:hw:1,0", nullptr, OutputKind::ALSA, "hw:1,0", 40, nullptr},
                      SettingCase{"Bell", "bell", "0", OutputKind::BELL, "", 0, nullptr},
                      SettingCase{"WavWithItsPath", "wav:/tmp/a b.wav", "100", OutputKind::WAV, "/tmp/a b.wav", 100, nullptr},
                      SettingCase{"LogWithItsPath", "log:/tmp/s.log", nullptr, OutputKind::LOG, "/tmp/s.log", 40, nullptr},
                      SettingCase{"Off", "off", nullptr, OutputKind::OFF, "", 40, nullptr},
                      SettingCase{"OnIsNamedAsWrong", "on", nullptr, OutputKind::AUTO, "", 40, ON_WARNING},
                      SettingCase{"WavWithoutAPathIsWrong", "wav:", nullptr, OutputKind::AUTO, "", 40, "QUORRA_SOUND=wav: is not"},
                      SettingCase{"UpperCaseIsWrong", "OFF", nullptr, OutputKind::AUTO, "", 40, "QUORRA_SOUND=OFF is not"},
                      SettingCase{"VolumeAbove100IsWrong", "off", "101", OutputKind::OFF, "", 40,
                                  "QUORRA_VOLUME=101 is not a whole number from 0 to 100. Using 40."},
                      SettingCase{"VolumeWithTextIsWrong", "off", "50%", OutputKind::OFF, "", 40, "QUORRA_VOLUME=50% is not"},
                      SettingCase{"NegativeVolumeIsWrong", "off", "-1", OutputKind::OFF, "", 40, "QUORRA_VOLUME=-1 is not"},
                      SettingCase{"ControlBytesInTheOutputAreShownNotSent", "\x1b]2;PWNED\x07", nullptr, OutputKind::AUTO, "",
                                  40, "QUORRA_SOUND=\\x1b]2;PWNED\\x07 is not understood"},
                      SettingCase{"ControlBytesInTheVolumeAreShownNotSent", "off", "4\x1b[2J", OutputKind::OFF, "", 40,
                                  "QUORRA_VOLUME=4\\x1b[2J is not a whole number"}),
    [](const auto& info) { return std::string(info.param.name); });

// The bell rings for alerts only, at most twice a second of the tones' own time.
TEST(BellOutputTest, RingsForAlertsOnlyAndAtMostTwiceASecond) {
  int bells = 0;
  auto bell = MakeBellOutput([&] { ++bells; });
  // The length of one ring cycle, two slots of 21/32 tick, about 72 ms. The bell is given no clock
  // and goes by the start times passed to Tone.
  const MonoTime cycle = TicksToDuration(1.3125);
  for (int i = 0; i < 200; ++i) bell->Tone(854, 0.05, cycle * i, Attention::CUE);
  EXPECT_EQ(bells, 0) << "clicks do not ring";
  for (int i = 0; i < 200; ++i) bell->Tone(2650, 0.65, cycle * i, Attention::ALERT);  // about 14.4 seconds
  // Seven cycles are about 505 ms and six only 433, so rings at least half a second apart fall on
  // cycles 0, 7, 14 and so on to 196, which makes 29. The lower bound leaves room for one fewer.
  EXPECT_GE(bells, 28);
  EXPECT_LE(bells, 29);
}

// The output QUORRA_SOUND names, its warnings kept.
std::unique_ptr<SoundOutput> OutputFor(const std::string& sound, Clock& clock, std::function<void()> ringBell,
                                       std::vector<std::string>& warnings) {
  Environment env;
  env.Set("QUORRA_SOUND", sound);
  // Reading the setting and making the output add to the same list, so a test sees the warnings of
  // both steps.
  return MakeSoundOutput(ReadSoundSetting(env, warnings), clock, std::move(ringBell), warnings);
}

TEST(SoundOutputChoiceTest, AutoWithADeviceThatDoesNotOpenRingsTheBellForAlerts) {
  std::vector<std::string> warnings;
  // A real clock, because the attempt to open the device takes real time.
  HostClock clock;
  int bells = 0;
  auto output = OutputFor("alsa:quorra_no_such_device", clock, [&] { ++bells; }, warnings);
  // Making the output does not try the device yet, so its failure cannot show up as a warning
  // here.
  EXPECT_TRUE(warnings.empty());
  // The device is tried at the first tone; the alerts after its failure ring the bell.
  for (int i = 0; i < 100 && bells == 0; ++i) {
    // Up to 100 alerts 20 ms apart give the failure about two seconds to be noticed. The loop ends
    // at the first bell.
    output->Tone(2650, 0.65, clock.Now(), Attention::ALERT);
    clock.SleepUntil(clock.Now() + std::chrono::milliseconds(20));
  }
  EXPECT_EQ(bells, 1);
}

// A FIFO (here with a reader, so that an open would not block but write into it), a folder, a
// device and a read-only file are no files to write the sound to: each is named in one
// warning, and auto is used. A path with a control byte is shown, not sent.
TEST(SoundOutputChoiceTest, SoundFilesThatAreNoWritableFilesAreNamedAndAutoIsUsed) {
  // The process id keeps test runs at the same time out of each other's folder.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("quorra-sound-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string fifo = (folder / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // Without O_NONBLOCK this open would wait for a writer that never comes.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const std::string readOnly = (folder / "read-only.wav").string();
  std::ofstream(readOnly) << "kept";
  // The mode refuses a write only to an ordinary user. Root passes over it, so the "Permission
  // denied" case depends on not running as root.
  chmod(readOnly.c_str(), 0444);
  const std::string odd = (folder / "odd\x1b]2;x\x07").string();
  std::filesystem::create_directories(odd);
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {{fifo, "not a regular file"},
                        {folder.string(), "not a regular file"},
                        {"/dev/null", "not a regular file"},
                        {readOnly, "Permission denied"},
                        {odd, "not a regular file"}};
  for (const char* kind : {"wav:", "log:"}) {
    for (const Case& c : cases) {
      std::vector<std::string> warnings;
      HostClock clock;
      // The bell may be null because no tone is played on this output.
      auto output = OutputFor(kind + c.path, clock, nullptr, warnings);
      EXPECT_TRUE(output);
      // Comparing the whole list also proves that there is no second warning.
      EXPECT_EQ(warnings, (std::vector<std::string>{"QUORRA_SOUND=" + std::string(kind) + Visible(c.path) + ": " +
                                                    c.reason + ". Using auto."}));
    }
  }
  char byte;
  // With no writer read gives 0, and with one that wrote nothing -1. A byte written earlier would
  // still be in the pipe, since reader has been open all along, and would give 1.
  EXPECT_LE(read(reader, &byte, 1), 0) << "nothing was written into the FIFO";
  close(reader);
  std::ifstream kept(readOnly);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
  // The expected warnings above are built with Visible too, so they would match even if it let the
  // escape byte through. This checks Visible itself.
  EXPECT_EQ(Visible(odd).find('\x1b'), std::string::npos);
  std::filesystem::remove_all(folder);
}

TEST(SoundOutputChoiceTest, AWavFileThatCannotBeMadeIsNamedAndAutoIsUsed) {
  std::vector<std::string> warnings;
  HostClock clock;
  auto output = OutputFor("wav:/nonexistent-folder/x.wav", clock, nullptr, warnings);
  EXPECT_TRUE(output);
  // The reason from MakeWavOutput, wrapped in the setting as it was given and the fallback.
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "QUORRA_SOUND=wav:/nonexistent-folder/x.wav: No such file or directory. Using auto."}));
}

}  // namespace
}  // namespace platform::sound
