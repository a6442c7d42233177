// The DOS commands a batch file reaches for, built into the real interpreter: VER, VOL, DATE
// and TIME (the clock held still by libfaketime), PROMPT's codes, and no host program of the
// same name ever run for them.
#include "tests/scenario/shell_fixture.h"

namespace shell_test {
namespace {

constexpr const char* FAKETIME_LIBRARY = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

// The interpreter's clock stands at Thursday 24 December 2026, 16:05:09 (UTC).
void StopTheClock(ShellDrives& drives) {
  drives.extra["LD_PRELOAD"] = FAKETIME_LIBRARY;
  drives.extra["FAKETIME"] = "2026-12-24 16:05:09";
}

struct DialogueCase {
  const char* line;
  const char* input;
  const char* output;
};

TEST(ShellDateAndTime, ShowTheHostClockAndRefuseToSetIt) {
  if (access(FAKETIME_LIBRARY, R_OK) != 0) GTEST_SKIP() << "libfaketime is not installed";
  ShellDrives drives;
  StopTheClock(drives);
  const DialogueCase cases[] = {
      {"DATE", "\n", "Current date is Thu 12-24-2026\nEnter new date (mm-dd-yy): "},
      {"DATE", "", "Current date is Thu 12-24-2026\nEnter new date (mm-dd-yy): \n"},
      {"date", "12-25-26\n",
       "Current date is Thu 12-24-2026\nEnter new date (mm-dd-yy): The date is the host's: Quorra does not change it\n"},
      {"DATE", "13-01-2026\n2/29/2028\n",
       "Current date is Thu 12-24-2026\nEnter new date (mm-dd-yy): Invalid date\n"
       "Enter new date (mm-dd-yy): The date is the host's: Quorra does not change it\n"},
      {"DATE 02-30-2027", "\n",
       "Current date is Thu 12-24-2026\nInvalid date\nEnter new date (mm-dd-yy): "},
      {"DATE 1.2.1999", "", "Current date is Thu 12-24-2026\nThe date is the host's: Quorra does not change it\n"},
      {"TIME", "\n", "Current time is  4:05:09.00p\nEnter new time: "},
      {"TIME", "25:00\n7:30p\n",
       "Current time is  4:05:09.00p\nEnter new time: Invalid time\n"
       "Enter new time: The time is the host's: Quorra does not change it\n"},
      {"TIME 8", "", "Current time is  4:05:09.00p\nThe time is the host's: Quorra does not change it\n"},
  };
  for (const DialogueCase& c : cases) EXPECT_EQ(drives.Line(c.line, "C", c.input).output, c.output) << c.line;
  // In a batch file, with the answer piped in, as DOS users wrote it.
  drives.WriteLines("C/STAMP.BAT", {"@ECHO OFF", "ECHO.| DATE > STAMP.TXT", "TYPE STAMP.TXT"});
  EXPECT_EQ(drives.Line("STAMP").output, "Current date is Thu 12-24-2026\nEnter new date (mm-dd-yy): ");
}

TEST(ShellPrompt, MakesThePromptFromItsCodes) {
  if (access(FAKETIME_LIBRARY, R_OK) != 0) GTEST_SKIP() << "libfaketime is not installed";
  ShellDrives drives;
  StopTheClock(drives);
  drives.Write("C/UM/.keep", "");
  drives.WriteLines("C/X.BAT", {"@ECHO OFF"});
  struct Case {
    const char* prompt;
    const char* shown;
  };
  const Case cases[] = {
      {"", "C:\\UM>"},  // PROMPT alone: DOS's $P$G
      {"$P$G", "C:\\UM>"},
      {"$N$G", "C>"},
      {"$D $T$G", "Thu 12-24-2026 16:05:09.00>"},
      {"Line one$_$P$$ ", "Line one\nC:\\UM$ "},
      {"=$Q$L$B$G", "=<|>"},  // PROMPT=... as well
  };
  for (const Case& c : cases) {
    const std::string output = drives.Boot("CD UM\nPROMPT " + std::string(c.prompt) + "\nEXIT\n").output;
    EXPECT_TRUE(output.ends_with(std::string("\n") + c.shown)) << c.prompt << " gave:\n" << output;
  }
}

TEST(ShellInformation, VerAndVol) {
  ShellDrives drives;
  EXPECT_EQ(drives.Line("VER").output, "\nQuorra command interpreter version " + std::string(QUORRA_VERSION) + "\n\n");
  EXPECT_EQ(drives.Line("VOL").output, "\n Volume in drive C has no label\n");
  EXPECT_EQ(drives.Line("vol d:").output, "\n Volume in drive D has no label\n");
  EXPECT_EQ(drives.Line("VOL Q:").output, "Invalid drive specification\n");
  EXPECT_EQ(drives.Line("VOL C: D:").output, "Too many parameters\n");
}

}  // namespace
}  // namespace shell_test
