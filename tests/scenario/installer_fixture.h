// The installer on the headless platform: drives A: (the distribution, also the working
// directory), C: and D: in temporary folders, a command processor stand-in that logs what it is
// asked to run, and a record of the screens the installer showed.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "installer/installation.h"
#include "installer/installer_screen.h"
#include "platform/headless/headless.h"

namespace installer {

inline constexpr int STOPPED_BY_SCRIPT = -1000;

// Forwards to the headless device and keeps what it was shown: every change of the screen with
// the time it came, and the screen at the moment each child command started.
class RecordingDevice final : public platform::Device {
 public:
  explicit RecordingDevice(platform::HeadlessClock& clock) : keys(clock), clock_(clock) {}

  struct Shown {
    platform::MonoTime at;
    platform::ScreenState screen;
  };

  void Present(const platform::ScreenState& screen) override {
    keys.Present(screen);
    if (changes.empty() || !Same(changes.back().screen, screen)) changes.push_back(Shown{clock_.Now(), screen});
  }
  std::optional<platform::Key> ReadKey(platform::MonoTime deadline) override { return keys.ReadKey(deadline); }
  void Suspend() override {
    childStarts.push_back(keys.Shown());
    keys.Suspend();
  }
  void Resume() override { keys.Resume(); }

  platform::HeadlessDevice keys;  // the key script and the last screen shown
  std::vector<Shown> changes;
  std::vector<platform::ScreenState> childStarts;

 private:
  static bool Same(const platform::ScreenState& a, const platform::ScreenState& b) {
    return a.cells == b.cells && a.cursorRow == b.cursorRow && a.cursorCol == b.cursorCol &&
           a.cursorVisible == b.cursorVisible;
  }
  platform::HeadlessClock& clock_;
};

// The services of one run of the installer.
struct InstallerPlatform {
  InstallerPlatform(platform::DriveMap drives, platform::Environment env)
      : dos(std::move(drives), std::move(env), console) {}
  platform::HeadlessClock clock;
  RecordingDevice device{clock};
  platform::Console console{device, clock};
  platform::Speaker speaker{console, platform::MakeSilentOutput()};
  platform::Dos dos;
  platform::Platform platform{clock, console, speaker, dos};
};

// The distribution as the build makes it, in small stand-in files.
inline const std::vector<std::string> DIST_FILES = {"INSTALL.EXE", "MENU.DAT", "QUORRAX.EXE", "QUORRAX.HLP"};

inline const std::uint8_t WHITE_ON_BLUE = platform::Attribute(15, 1);
inline const std::uint8_t YELLOW_ON_BLUE = platform::Attribute(14, 1);
inline const std::uint8_t RED_ON_BLUE = platform::Attribute(4, 1);

// The characters of a screen row from column `from` to `to`, as bytes.
inline std::string RowOf(const platform::ScreenState& s, int row, int from, int to) {
  std::string text;
  for (int c = from; c <= to; ++c) text += static_cast<char>(s.Char(row, c));
  return text;
}
// The text padded with blanks to the width of columns from..to.
inline std::string Padded(const std::string& text, int from, int to) {
  std::string padded = text;
  padded.resize(static_cast<std::size_t>(to - from + 1), ' ');
  return padded;
}

// X.BAT for a destination drive and its CD line's directory.
inline std::string XBat(const std::string& drive, const std::string& home) {
  return "@ECHO OFF\r\n" + drive + "\r\nCD " + home + "\r\nQUORRAX.EXE\r\nCALL AUTOEXE\r\n";
}
// The copy command for one distribution file.
inline std::string Copy(const std::string& source, const std::string& name, const std::string& dest) {
  return "copy \"" + source + "\\" + name + "\" \"" + dest + "\"> nul";
}
inline std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// One installation: its folders, its working directory and its runs of the installer.
class InstallerWorld {
 public:
  InstallerWorld() : previousFolder_(std::filesystem::current_path()) {
    for (const char* folder : {"A", "C", "D", "tools"}) std::filesystem::create_directories(Host(folder));
    WriteCommandLogger();
    comspec = Host("tools/comspec");
    std::filesystem::current_path(Host("A"));
  }
  ~InstallerWorld() {
    hp_.reset();
    std::filesystem::current_path(previousFolder_);
  }
  InstallerWorld(const InstallerWorld&) = delete;
  InstallerWorld& operator=(const InstallerWorld&) = delete;

  // A host path inside the test's folder ("C/UM/MENU.DAT").
  std::string Host(const std::string& relative) const {
    return (std::filesystem::path(root.Path()) / relative).string();
  }

  // The command processor stand-in: one line per run, "<argument count>|<first>|<second>".
  void WriteCommandLogger() {
    const std::string log = Host("tools/commands.log");
    root.Write("tools/comspec", "#!/bin/sh\nprintf '%s|%s|%s\\n' \"$#\" \"$1\" \"$2\" >> '" + log + "'\n");
    chmod(Host("tools/comspec").c_str(), 0755);
  }

  // Each distribution file holds its own name, so that a copy can be told apart.
  void WriteDistribution(const std::string& folder = "A", const std::vector<std::string>& names = DIST_FILES) {
    std::filesystem::create_directories(Host(folder));
    for (const std::string& name : names) root.Write(folder + "/" + name, "contents of " + name + "\r\n");
  }

  // Makes a folder of the test (relative to its root) the working directory.
  void GoTo(const std::string& folder) {
    std::filesystem::create_directories(Host(folder));
    std::filesystem::current_path(Host(folder));
  }

  // The platform, made on first use so that the files and folders of a test are ready.
  InstallerPlatform& P() {
    if (!hp_) {
      platform::DriveMap drives;
      for (const char letter : {'A', 'C', 'D'}) drives.Map(letter, Host(std::string(1, letter)));
      platform::Environment env(extraEnvironment);
      if (!comspec.empty()) env.Set("COMSPEC", comspec);
      hp_ = std::make_unique<InstallerPlatform>(std::move(drives), std::move(env));
    }
    return *hp_;
  }
  // A fresh run of the installer over the same folders.
  void NewRun() { hp_.reset(); }

  void Type(const std::string& keys) { P().device.keys.Type(keys); }
  void Press(int extendedCode) { P().device.keys.PressExtended(extendedCode); }
  // No key for a while: the keys before it are taken, the program goes on to where it waits.
  void Pause(double seconds) { P().device.keys.Pause(seconds); }

  // The usual answers: destination, source, boot question, and Enter at the completion.
  void Answer(const std::string& dest, const std::string& source, const std::string& boot) {
    Type(dest + "\r");
    Type(source + "\r");
    Type(boot + "\r");
    Type("\r");
  }

  // Runs the installer until it ends (its exit status) or the key script is used up.
  int RunProgram() {
    try {
      return RunInstaller(P().platform);
    } catch (const platform::HeadlessStop&) {
      return STOPPED_BY_SCRIPT;
    }
  }

  double Seconds() { return static_cast<double>(P().clock.Now().count()) / 1e9; }

  const platform::ScreenState& Screen() { return P().console.Screen(); }
  std::string Row(int row, int from = 1, int to = platform::SCREEN_COLS) { return RowOf(Screen(), row, from, to); }

  // The command lines the stand-in was given, without the "/C".
  std::vector<std::string> Commands() const {
    std::vector<std::string> lines;
    std::ifstream in(Host("tools/commands.log"));
    for (std::string line; std::getline(in, line);) {
      EXPECT_EQ(line.rfind("2|/C|", 0), 0u) << "the command processor gets /C and the command: " << line;
      lines.push_back(line.substr(std::min<std::size_t>(line.size(), 5)));
    }
    return lines;
  }

  // A file found without regard to case, as DOS finds it; nullopt when there is none.
  // `relative` is a host path inside the test's folder ("C/UM/MENU.DAT").
  std::optional<std::string> File(const std::string& relative) const {
    const auto found = Find(relative);
    if (found.size() != 1) return std::nullopt;
    std::ifstream in(found.front(), std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
  }
  // How many host files spell this name, whatever their case.
  int Spellings(const std::string& relative) const { return static_cast<int>(Find(relative).size()); }
  bool FolderExists(const std::string& relative) const { return std::filesystem::is_directory(Host(relative)); }

  platform::TempFolder root;
  std::string comspec;  // empty: no COMSPEC
  std::map<std::string, std::string> extraEnvironment;

 private:
  static std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
  std::vector<std::filesystem::path> Find(const std::string& relative) const {
    const std::filesystem::path path(relative);
    const std::filesystem::path folder = std::filesystem::path(root.Path()) / path.parent_path();
    std::vector<std::filesystem::path> found;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
      if (entry.is_regular_file() && Upper(entry.path().filename().string()) == Upper(path.filename().string()))
        found.push_back(entry.path());
    return found;
  }

  std::filesystem::path previousFolder_;
  std::unique_ptr<InstallerPlatform> hp_;
};

// A test with one installation.
class InstallerScenario : public ::testing::Test, public InstallerWorld {};

// True when the command interpreter copies a file given in the installer's form.
inline bool InterpreterCopies(const std::string& binary) {
  static const bool copies = [&] {
    platform::TempFolder t;
    t.Write("A/PROBE.TXT", "probe\r\n");
    std::filesystem::create_directories(std::filesystem::path(t.Path()) / "C");
    const std::string command = "cd '" + t.Path() + "/A' && env -i QUORRA_DRIVE_A='" + t.Path() + "/A' " +
                                "QUORRA_DRIVE_C='" + t.Path() + "/C' timeout 20 '" + binary + "' " +
                                "/C 'copy \"A:\\PROBE.TXT\" \"C:\\\"> nul' </dev/null >/dev/null 2>&1";
    (void)std::system(command.c_str());
    return t.Exists("C/PROBE.TXT") && t.Read("C/PROBE.TXT") == "probe\r\n";
  }();
  return copies;
}

// The help text of F1 as it stands while its field is read.
inline void ExpectHelpScreen(InstallerWorld& w) {
  EXPECT_EQ(w.Row(6, 37, 42), "<HELP>");
  EXPECT_EQ(w.Screen().Attr(6, 37), WHITE_ON_BLUE);
  int row = 7;
  for (const char* line : HELP_LINES) EXPECT_EQ(w.Row(row++, 20, 60), Padded(line, 20, 60));
  EXPECT_EQ(w.Row(18, 20, 60), Padded("", 20, 60));
}

// Text put on a screen picture at (row, col) in one attribute.
struct Placed {
  int row, col;
  std::string text;
  std::uint8_t attr;
};

// The installer's picture with these texts over it.
inline platform::ScreenImage PictureWith(const std::vector<Placed>& texts) {
  platform::ScreenImage image = INSTALLER_SCREEN_IMAGE;
  for (const Placed& t : texts)
    for (std::size_t i = 0; i < t.text.size(); ++i) {
      const int at = platform::ScreenState::Offset(t.row, t.col + static_cast<int>(i));
      image[at] = static_cast<std::uint8_t>(t.text[i]);
      image[at + 1] = t.attr;
    }
  return image;
}

// Every cell that differs, as "(row,col) char/attr expected char/attr", at most `limit`.
inline std::string Differences(const platform::ScreenImage& actual, const platform::ScreenImage& expected,
                               int limit = 20) {
  std::string report;
  int found = 0;
  for (int r = 1; r <= platform::SCREEN_ROWS; ++r)
    for (int c = 1; c <= platform::SCREEN_COLS; ++c) {
      const int at = platform::ScreenState::Offset(r, c);
      if (actual[at] == expected[at] && actual[at + 1] == expected[at + 1]) continue;
      if (++found <= limit)
        report += "(" + std::to_string(r) + "," + std::to_string(c) + ") " + std::to_string(actual[at]) + "/" +
                  std::to_string(actual[at + 1]) + " expected " + std::to_string(expected[at]) + "/" +
                  std::to_string(expected[at + 1]) + "\n";
    }
  if (found > limit) report += std::to_string(found - limit) + " more\n";
  return report;
}

}  // namespace installer
