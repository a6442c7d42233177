// Host programs run from menu entries through the real cycle: the menu writes the entry's
// commands into AUTOEXE.BAT as the user wrote them, and the interpreter runs them with their
// arguments as written, since Linux names and text depend on case.
#include <sys/stat.h>

#include <thread>

#include "tests/scenario/shell_fixture.h"

namespace shell_test {
namespace {

using namespace std::chrono_literals;

// A drive as the installer leaves it, with the real menu program and this menu file.
void Install(const ShellDrives& drives, const std::string& menu) {
  drives.WriteLines("C/X.BAT", {"@ECHO OFF", "C:", "CD C:\\UM", "QUORRAX.EXE", "CALL AUTOEXE"});
  drives.WriteLines("C/QUORRAX.CFG", {"C:\\UM\\", ""});
  drives.Write("C/UM/MENU.DAT", menu);
  std::filesystem::copy_file(QUORRAX_BINARY, drives.Host("C/UM/QUORRAX.EXE"));
  chmod(drives.Host("C/UM/QUORRAX.EXE").c_str(), 0755);
}

TEST(HostCommandsFromTheMenu, RunWithTheirArgumentsAsWritten) {
  ShellDrives drives;
  // A menu file as a user writes it with a Linux editor: lower-case title, mixed-case commands.
  Install(drives, "search notes,grep Foo notes.txt,cat " + drives.Host("C/UM/Lower/case.txt") + ",X\n");
  drives.WriteLines("C/UM/notes.txt", {"Foo on its own line", "FOO in capitals", "foo in small letters"});
  drives.Write("C/UM/Lower/case.txt", "read through a host path\n");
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

// Text typed in UTF-8 in the Insert editor, through the terminal, the menu file, AUTOEXE.BAT and
// the interpreter to the host: the command's arguments and the file's name exactly as typed.
TEST(HostCommandsFromTheMenu, TypedInUtf8RunExactlyAsTyped) {
  ShellDrives drives;
  Install(drives, "Café,echo café au lait,X\n");
  PtyShell shell(drives, {"/C", "X"});
  // The title as the terminal shows code page 437's glyph for É: the same character.
  ASSERT_TRUE(shell.WaitFor("CAFÉ")) << shell.Output();
  std::this_thread::sleep_for(300ms);
  shell.Send("0");
  ASSERT_TRUE(shell.WaitFor("<Y/N>")) << shell.Output();
  shell.Send("Y");
  ASSERT_TRUE(shell.WaitFor("TITLE:")) << shell.Output();
  for (const char* answer : {"Käse\r", "echo Käse €\r", "touch Übung.txt\r", "\r", "\r"}) {
    shell.Send(answer);
    std::this_thread::sleep_for(100ms);
  }
  const std::size_t inserted = shell.Output().size();
  ASSERT_TRUE(shell.WaitFor("KÄSE", inserted)) << "the menu again, with the new entry";
  std::this_thread::sleep_for(300ms);
  shell.Send("\x1b[B\r");  // Down to the new entry, Enter
  // The editor showed the euro sign as the stand-in: only echo's output has it.
  ASSERT_TRUE(shell.WaitFor("Käse €", inserted)) << shell.Output();
  const std::size_t ran = shell.Output().find("Käse €", inserted);
  ASSERT_TRUE(shell.WaitFor("CAFÉ", ran)) << "the menu comes back after X";
  std::this_thread::sleep_for(300ms);
  shell.Send("\x1b");
  EXPECT_EQ(shell.WaitExit(), 0) << shell.Output();
  EXPECT_TRUE(drives.Exists("C/UM/Übung.txt")) << "the host file has the name as typed";
  EXPECT_EQ(drives.Read("C/UM/MENU.DAT"), "CAFÉ        ,echo café au lait,X\r\nKÄSE        ,echo Käse €,touch Übung.txt,X\r\n")
      << "one encoding, UTF-8, as the file was";
}

}  // namespace
}  // namespace shell_test
