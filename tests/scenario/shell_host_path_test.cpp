// Programs through the real quorra while their folders change: the interpreter keeps the
// folders' listings between lines, and a program added, made executable, renamed or removed
// after a lookup is found, or not, as the folder now holds it: in the host's PATH and in the
// current directory, also within the same tick of the clock as the lookup before.
#include <thread>

#include "tests/scenario/shell_fixture.h"

namespace shell_test {
namespace {

using namespace std::chrono_literals;

struct FolderChangeCase {
  const char* name;
  std::chrono::milliseconds settle;  // how long the folder stays unchanged before the first lookup
};

void PrintTo(const FolderChangeCase& c, std::ostream* out) { *out << c.name; }

class ShellHostPath : public testing::TestWithParam<FolderChangeCase> {};

TEST_P(ShellHostPath, FindsProgramsAsTheFolderNowHoldsThem) {
  ShellDrives drives;
  // Host programs that change bin/, started from the batch file between its lookups.
  drives.Script("home/tools/addprog", "printf '#!/bin/sh\\necho newprog ran\\n' > \"$1/NewProg\"; chmod 644 \"$1/NewProg\"\n");
  drives.Script("home/tools/allowprog", "chmod 755 \"$1/NewProg\"\n");
  drives.Script("home/tools/dropprog", "rm \"$1/NewProg\"\n");
  const std::string bin = drives.Host("bin");
  const std::string tools = drives.Host("home/tools");
  drives.WriteLines("C/STEPS.BAT", {"@ECHO OFF", "NEWPROG", tools + "/addprog " + bin, "NEWPROG",
                                    tools + "/allowprog " + bin, "NEWPROG", "newprog", tools + "/dropprog " + bin,
                                    "NEWPROG", "ECHO end"});
  std::this_thread::sleep_for(GetParam().settle);
  const ShellRun run = drives.Line("STEPS");
  EXPECT_EQ(run.output,
            "Bad command or file name\n"   // not there yet
            "Bad command or file name\n"   // there, not executable
            "newprog ran\nnewprog ran\n"   // executable, in any case
            "Bad command or file name\n"   // removed
            "end\n");
}

const FolderChangeCase FOLDER_CHANGE_CASES[] = {
    {"RightAfterTheFolderWasMade", 0ms},
    {"InAFolderUnchangedForSeconds", 2500ms},
};
INSTANTIATE_TEST_SUITE_P(Folders, ShellHostPath, testing::ValuesIn(FOLDER_CHANGE_CASES),
                         [](const testing::TestParamInfo<FolderChangeCase>& info) { return info.param.name; });

// The menu's home folder changes at every cycle (AUTOEXE.BAT): a batch file made there right
// after a lookup found nothing is found by the next, and DIR shows it.
TEST(ShellCurrentFolder, FindsBatchFilesAsTheFolderNowHoldsThemRightAfterALookup) {
  ShellDrives drives;
  drives.WriteLines("C/UM/STEPS.BAT", {"@ECHO OFF", "CALL NEWBAT", "ECHO @ECHO newbat ran> NEWBAT.BAT",
                                       "DIR /B NEWBAT.*", "CALL NEWBAT", "REN NEWBAT.BAT Other.Bat", "CALL NEWBAT",
                                       "CALL other", "DEL OTHER.BAT", "CALL OTHER", "ECHO end"});
  EXPECT_EQ(drives.Line("STEPS", "C/UM").output,
            "Bad command or file name\n"  // not there yet
            "NEWBAT.BAT\n"                // DIR sees it
            "newbat ran\n"
            "Bad command or file name\n"  // renamed
            "newbat ran\n"                // under its new name, in any case
            "Bad command or file name\n"  // removed
            "end\n");
}

}  // namespace
}  // namespace shell_test
