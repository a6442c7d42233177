// Host programs run from menu entries through the real cycle: the menu writes the entry's
// commands into AUTOEXE.BAT as the user wrote them, and the interpreter runs them with their
// arguments as written, since Linux names and text depend on case.
#include <sys/stat.h>

#include <thread>

#include "tests/scenario/shell_fixture.h"

namespace shell_test {
namespace {

using namespace std::chrono_literals;

TEST(HostCommandsFromTheMenu, RunWithTheirArgumentsAsWritten) {
  ShellDrives drives;
  drives.WriteLines("C/X.BAT", {"@ECHO OFF", "C:", "CD C:\\UM", "QUORRAX.EXE", "CALL AUTOEXE"});
  drives.WriteLines("C/QUORRAX.CFG", {"C:\\UM\\", ""});
  // A menu file as a user writes it with a Linux editor: lower-case title, mixed-case commands.
  drives.Write("C/UM/MENU.DAT", "search notes,grep Foo notes.txt,cat " + drives.Host("C/UM/Lower/case.txt") + ",X\n");
  drives.WriteLines("C/UM/notes.txt", {"Foo on its own line", "FOO in capitals", "foo in small letters"});
  drives.Write("C/UM/Lower/case.txt", "read through a host path\n");
  std::filesystem::copy_file(QUORRAX_BINARY, drives.Host("C/UM/QUORRAX.EXE"));
  chmod(drives.Host("C/UM/QUORRAX.EXE").c_str(), 0755);
  PtyShell shell(drives, {"/C", "X"});
  ASSERT_TRUE(shell.WaitFor("SEARCH NOTES")) << shell.Output();
  std::this_thread::sleep_for(300ms);
  shell.Send("\r");
  ASSERT_TRUE(shell.WaitFor("read through a host path")) << shell.Output();
  const std::size_t ran = shell.Output().find("read through a host path");
  ASSERT_TRUE(shell.WaitFor("SEARCH NOTES", ran)) << "the menu comes back after X";
  std::this_thread::sleep_for(300ms);
  shell.Send("\x1b");
  EXPECT_EQ(shell.WaitExit(), 0) << shell.Output();
  const std::string& output = shell.Output();
  EXPECT_NE(output.find("Foo on its own line"), std::string::npos) << output;
  EXPECT_EQ(output.find("FOO in capitals"), std::string::npos) << output;
  EXPECT_EQ(output.find("foo in small letters"), std::string::npos) << output;
  EXPECT_EQ(drives.Read("C/UM/AUTOEXE.BAT").value_or("").find("grep"), std::string::npos)
      << "Esc wrote the exit variant last";
}

}  // namespace
}  // namespace shell_test
