// Commands run through COMSPEC: a small command processor written by the test records its
// folder, its arguments and its environment.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/headless/headless.h"

namespace platform {
namespace {

// Writes its working folder, the number of its arguments, each argument and one variable of
// its environment into $RECORD, one a line, and ends with a failure status.
constexpr std::string_view RECORDING_PROCESSOR =
    "#!/bin/sh\n"
    "{ pwd; echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo \"${MARK-unset}\"; } > \"$RECORD\"\n"
    "exit 3\n";

// Splits text at each newline and drops whatever follows the last one. "a\nb\n" gives a and b, and
// empty text gives no lines, which the error test relies on to show that nothing ran.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

class DosRunTest : public ::testing::Test {
 protected:
  DosRunTest() { std::filesystem::current_path(c); }
  // Goes back before temp is destroyed, since the process may still be inside it.
  ~DosRunTest() override { std::filesystem::current_path(savedCwd_); }

  static std::string MakeDrive(const TempFolder& temp) {
    const std::string processor = temp.Write("C/Bin/shell.sh", RECORDING_PROCESSOR);
    // The host starts a script only if it has execute permission.
    chmod(processor.c_str(), 0755);
    std::filesystem::create_directories(temp.Path() + "/C/Work");
    return temp.Path() + "/C";
  }
  static DriveMap Drives(const std::string& c) {
    DriveMap map;
    map.Map('C', c);
    return map;
  }
  Environment Env(const std::string& comspec) const {
    Environment env({{"RECORD", record}, {"MARK", "from the program"}});
    // An empty argument leaves COMSPEC unset instead of setting it to an empty value.
    if (!comspec.empty()) env.Set("COMSPEC", comspec);
    return env;
  }
  // Runs a command with this COMSPEC on a platform of its own; the error number or 0.
  int Run(const std::string& comspec, const std::string& command, std::vector<std::string>& recorded,
          int& suspends) {
    // A fresh platform for each run, so the suspend count starts anew and belongs to this command
    // alone.
    HeadlessPlatform platform(Drives(c), Env(comspec));
    const int error = ErrorOf([&] { platform.dos.RunCommand(command); });
    // Nothing deletes the record between runs; it is renewed only when the script overwrites it. A
    // test that expects no record must therefore not have run the processor before.
    recorded = Lines(temp.Read("record.txt"));
    suspends = platform.device.SuspendCount();
    return error;
  }

 private:
  std::string savedCwd_ = std::filesystem::current_path().string();

 protected:
  TempFolder temp;
  std::string c = MakeDrive(temp);
  // Lies beside the C: folder, so the record does not appear among the files of the drive.
  std::string record = temp.Path() + "/record.txt";
};

TEST_F(DosRunTest, RunsTheProcessorWithSlashCAndTheCommandInTheCurrentDirectory) {
  HeadlessPlatform platform(Drives(c), Env(c + "/Bin/shell.sh"));
  // Moves the host working directory, which the child inherits; the script's pwd then prints the
  // Work folder.
  platform.dos.ChangeDirectory("WORK");
  // The script ends with status 3, yet no error is expected: a command's failure status is not a
  // failure of RunCommand.
  platform.dos.RunCommand("COPY A.TXT B:");
  EXPECT_EQ(Lines(temp.Read("record.txt")),
            (std::vector<std::string>{c + "/Work", "2", "/C", "COPY A.TXT B:", "from the program"}));
  EXPECT_EQ(platform.device.SuspendCount(), 1);

  // The terminal came back: function-key traps are watched again.
  bool trapRan = false;
  platform.console.SetTrap(1, [&] { trapRan = true; });
  platform.console.TrapOn(1);
  // The key press only queues the key; the trap runs when the console is polled on the next line.
  platform.device.PressExtended(key::F1);
  platform.console.PollKey();
  EXPECT_TRUE(trapRan);
}

TEST_F(DosRunTest, TheCommandIsCutTo124CharactersAndNoShellSeesIt) {
  std::vector<std::string> recorded;
  int suspends = 0;
  std::string longCommand;
  // Repeating digits make a wrong cut visible: 124 characters end in 3, and one more would end in
  // 4.
  for (int i = 0; longCommand.size() < 200; ++i) longCommand += std::to_string(i % 10);
  ASSERT_EQ(Run(c + "/Bin/shell.sh", longCommand, recorded, suspends), 0);
  // Five lines are the folder, the argument count, "/C", the command and the variable, so the
  // command is at index 3.
  ASSERT_EQ(recorded.size(), 5u);
  EXPECT_EQ(recorded[3], longCommand.substr(0, 124));

  // If a shell read this text, its substitutions and redirection would create the made files in
  // the current directory, C:'s folder. It must arrive as one unchanged argument instead.
  const std::string tricky = "ECHO $(touch made1) `touch made2`; touch made3 && \"quoted\" > made4";
  ASSERT_EQ(Run(c + "/Bin/shell.sh", tricky, recorded, suspends), 0);
  ASSERT_EQ(recorded.size(), 5u);
  EXPECT_EQ(recorded[3], tricky);
  for (const char* made : {"made1", "made2", "made3", "made4"}) {
    EXPECT_FALSE(std::filesystem::exists(c + "/" + made)) << made;
  }
}

TEST_F(DosRunTest, ComspecMayBeADosPath) {
  std::vector<std::string> recorded;
  int suspends = 0;
  // Resolved like any other DOS path, without regard to case, to Bin/shell.sh on the host.
  EXPECT_EQ(Run("C:\\BIN\\SHELL.SH", "VER", recorded, suspends), 0);
  EXPECT_EQ(recorded, (std::vector<std::string>{c, "2", "/C", "VER", "from the program"}));
  EXPECT_EQ(suspends, 1);
}

TEST_F(DosRunTest, ComspecErrors) {
  // Written without the execute permission that the fixture gives shell.sh.
  temp.Write("C/Bin/plain.txt", "not a program");
  // A folder normally has execute permission too, so checking that bit alone would take it for a
  // program.
  std::filesystem::create_directories(c + "/Bin/folder");
  struct ComspecCase {
    std::string comspec;
    int error;
  };
  // Only an unset COMSPEC is a bad argument. A missing folder or an unmapped drive in its path is
  // also reported as file not found, not as a path or drive error.
  const ComspecCase cases[] = {
      {"", err::BAD_ARGUMENT},
      {c + "/Bin/missing", err::FILE_NOT_FOUND},
      {c + "/Bin/plain.txt", err::FILE_NOT_FOUND},
      {c + "/Bin/folder", err::FILE_NOT_FOUND},
      {"C:\\BIN\\MISSING.COM", err::FILE_NOT_FOUND},
      {"C:\\NOPE\\COMMAND.COM", err::FILE_NOT_FOUND},
      {"Q:\\COMMAND.COM", err::FILE_NOT_FOUND},
  };
  for (const ComspecCase& cc : cases) {
    std::vector<std::string> recorded;
    // Starts at -1 so that the 0 expected below must come from Run. The terminal must not be
    // handed over when there is nothing to start.
    int suspends = -1;
    EXPECT_EQ(Run(cc.comspec, "DIR", recorded, suspends), cc.error) << cc.comspec;
    EXPECT_EQ(suspends, 0) << cc.comspec;
    EXPECT_TRUE(recorded.empty()) << cc.comspec;
  }
}

}  // namespace
}  // namespace platform
