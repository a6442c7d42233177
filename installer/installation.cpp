// The installation flow, step by step.
#include "installer/installation.h"

#include "installer/installer_screen.h"
#include "platform/text/text_encoding.h"

namespace installer {
namespace {

// x.bat and QUORRAX.CFG take this number in turn, which works because WriteLines closes it before
// it returns.
constexpr int ROOT_FILE = 1;
constexpr int AUTOEXEC_FILE = 7;
// The bar grows while progressColumn is below this: 2, 5, 8 and so on to 38 make 13 steps of three
// blocks, the last on columns 37 to 39.
constexpr int PROGRESS_END = 39;
constexpr char FULL_BLOCK = static_cast<char>(219);

struct Pass {
  std::string destDir;
  std::string destDrive;
  std::string sourceDir;
  bool menuKept = false;
  int progressColumn = 0;
};

// If Open or a write throws, Close is not reached. Step 3 answers that with CloseAll; step 8 lets
// the error go on to RunInstaller.
void WriteLines(platform::Platform& p, int number, const std::string& path, const std::vector<std::string>& lines,
                platform::OpenMode mode) {
  p.dos.Open(number, path, mode);
  for (const std::string& line : lines) {
    p.dos.Write(number, line);
    p.dos.EndLine(number);
  }
  p.dos.Close(number);
}

void BlockCursorAt(platform::Console& console, int row, int col) {
  console.Locate(row, col);
  console.ShowCursor(true);
  console.SetBlockCursor();
}

void AskDestination(Pass& pass, platform::Platform& p) {
  platform::Console& console = p.console;
  for (;;) {
    BlockCursorAt(console, 1, 1);
    console.Print(DESTINATION_QUESTION);
    console.NewLine();
    console.Print(std::string(38, ' '));
    BlockCursorAt(console, 2, 1);
    console.Print("C:\\");
    console.Locate(2, 1);
    std::string answer = console.LineInput(false);
    console.NewLine();
    answer = platform::UpperCaseAscii(answer);
    if (answer.empty()) answer = "C:\\";
    BlockCursorAt(console, 2, 1);
    if (IsDestinationForm(answer)) {
      pass.destDir = answer;
      break;
    }
  }
  pass.destDrive = pass.destDir.substr(0, 2);
  while (!pass.destDir.empty() && pass.destDir.back() == '\\') pass.destDir.pop_back();
}

// Makes the destination level by level from the top; failures are passed over. Every level
// is made, however deep, so that the files are never copied into a folder that is not there.
void CreatePath(const std::string& destDir, platform::Platform& p) {
  // For C:\A\B the levels tried are C:, C:\A and C:\A\B. Some of them may exist already, so an
  // error must not end the loop.
  std::size_t from = 0;
  for (;;) {
    const std::size_t slash = destDir.find('\\', from);
    const std::string level = slash == std::string::npos ? destDir : destDir.substr(0, slash);
    try {
      p.dos.MakeDirectory(level);
    } catch (const platform::DosError&) {
    }
    if (slash == std::string::npos) return;
    from = slash + 1;
  }
}

// Has to run before CopyFiles, or the distribution's MENU.DAT would replace the user's. A failed
// search leaves both flags alone; a failed rename sets menuKept, which makes CopyFiles pass over
// that file.
void BackUpMenu(InstallerRun& run, Pass& pass, platform::Platform& p) {
  try {
    if (p.dos.FindFirst(pass.destDir + "\\MENU.DAT").empty()) return;
    try {
      p.dos.Rename(pass.destDir + "\\MENU.DAT", pass.destDir + "\\MENU.BKU");
      // Kept in run because a restart discards the pass: the next one may find no MENU.DAT to
      // rename, yet the closing text must still report the rename.
      run.menuRenamed = true;
    } catch (const platform::DosError&) {
      pass.menuKept = true;
    }
  } catch (const platform::DosError&) {
  }
}

void AskSource(Pass& pass, platform::Platform& p) {
  platform::Console& console = p.console;
  console.SetColor(15);
  console.Print(SOURCE_QUESTION);
  console.NewLine();
  const std::string here = p.dos.CurrentDirectory();
  console.Print("<ENTER> for " + here);
  console.NewLine();
  std::string answer = console.LineInput(false);
  console.NewLine();
  if (answer.empty()) answer = here;
  pass.sourceDir = platform::UpperCaseAscii(answer);
}

void CopyFiles(Pass& pass, platform::Platform& p) {
  platform::Console& console = p.console;
  // A root has its backslash back by now, so it is taken off for display: the line reads
  // C:\MENU.DAT, not C:\\MENU.DAT.
  const std::string shownTarget = pass.destDir.size() == 3 && pass.destDir.back() == '\\'
                                      ? pass.destDir.substr(0, 2)
                                      : pass.destDir;
  console.SetWindow(9, 18, 21, 76);
  pass.progressColumn = 2;
  bool first = true;
  for (std::string name = p.dos.FindFirst(pass.sourceDir + "\\*.*"); !name.empty(); name = p.dos.FindNext()) {
    console.Locate(8, 1);
    console.ShowCursor(false);
    // The bar leaves colour 4 set, so the text colour is restored. The first name still has the 14
    // set in step 10.
    if (!first) console.SetColor(14);
    // Filling up to 12 characters, the length of an 8.3 name, covers a longer name shown before:
    // A.TXT gets 7 spaces. A name over 12 gets none, as a negative count would turn into a huge
    // string length.
    const int padding = std::max(0, 12 - static_cast<int>(platform::CharacterCount(name)));
    console.PrintText("Copy to " + shownTarget + "\\" + name + std::string(padding, ' '));
    console.Locate(std::nullopt, 1);
    console.ShowCursor(false);
    // The kept menu is still named on the screen and still moves the bar; just its copy is left
    // out.
    const bool keepOldMenu = pass.menuKept && platform::UpperCaseAscii(name) == "MENU.DAT";
    // A name DOS could not hold (a double quote) is not copied: it could not be quoted.
    if (!keepOldMenu && name.find('"') == std::string::npos) {
      p.dos.RunCommand(CopyCommand(pass.sourceDir, name, pass.destDir));
    }
    if (!first) {
      console.SetColor(4);
      if (pass.progressColumn < PROGRESS_END) {
        console.Locate(10, pass.progressColumn - 1);
        console.Print(std::string(3, FULL_BLOCK));
        pass.progressColumn += 3;
      }
    }
    first = false;
  }
}

void AskAboutBoot(Pass& pass, platform::Platform& p) {
  platform::Console& console = p.console;
  DrawInstallerScreen(p);
  console.SetWindow(9, 18, 20, 60);
  console.SetColor(15);
  console.ClearWindow();
  BlockCursorAt(console, 1, 1);
  const std::size_t count = std::size(BOOT_LINES);
  for (std::size_t i = 0; i < count; ++i) {
    console.Print(BOOT_LINES[i]);
    if (i + 1 < count) console.NewLine();
  }
  const std::string answer = platform::UpperCaseAscii(console.FieldInput());
  // Enter alone counts as yes, as does anything that does not begin with N or n.
  if (!answer.empty() && answer[0] == 'N') return;
  // A last line without its line end would run into "CALL X" and break both lines.
  p.dos.Open(AUTOEXEC_FILE, pass.destDrive + "\\autoexec.bat", platform::OpenMode::Append);
  if (!p.dos.AtLineStart(AUTOEXEC_FILE)) p.dos.EndLine(AUTOEXEC_FILE);
  p.dos.Write(AUTOEXEC_FILE, "CALL X");
  p.dos.EndLine(AUTOEXEC_FILE);
  p.dos.Close(AUTOEXEC_FILE);
}

[[noreturn]] void ShowCompletion(const InstallerRun& run, const Pass& pass, platform::Platform& p) {
  platform::Console& console = p.console;
  console.ClearWindow();
  console.SetColor(15);
  console.ClearWindow();
  for (const char* line : COMPLETION_LINES) {
    console.Print(line);
    console.NewLine();
  }
  if (run.menuRenamed || pass.menuKept) {
    console.SetColor(14);
    console.Print(run.menuRenamed ? MENU_RENAMED_LINE : MENU_KEPT_LINE);
    console.NewLine();
    console.SetColor(15);
  } else {
    // An empty line stands in for the menu line, so that the text below keeps its rows.
    console.NewLine();
  }
  console.Print(COMPLETION_LAST_LINE);
  console.NewLine();
  console.Print(COMPLETION_PROMPT);
  console.FieldInput();
  EndInstaller(p);
}

}  // namespace

bool IsDestinationForm(const std::string& answer) {
  return answer.find(':') != std::string::npos && answer.find('\\') != std::string::npos &&
         answer.size() >= 3 && answer.compare(1, 2, ":\\") == 0;
}

std::vector<std::string> RootBatchLines(const std::string& destDrive, const std::string& destDir) {
  // A root arrives as C: and needs the backslash, because "CD C:" merely shows the current
  // directory of that drive.
  return {"@ECHO OFF", destDrive, "CD " + destDir + (destDir.size() < 3 ? "\\" : ""), "QUORRAX.EXE", "CALL AUTOEXE"};
}

std::vector<std::string> ConfigLines(const std::string& destDir) { return {destDir + "\\", ""}; }

// Expects sourceDir without a trailing backslash, as step 9 leaves it, and a fileName without a
// double quote, which CopyFiles sees to. The output goes to nul so that the copy's messages do not
// write over the panel.
std::string CopyCommand(const std::string& sourceDir, const std::string& fileName, const std::string& destDir) {
  return "copy \"" + sourceDir + "\\" + fileName + "\" \"" + destDir + "\"> nul";
}

void RunInstallation(InstallerRun& run, platform::Platform& p) {
  platform::Console& console = p.console;
  Pass pass;
  // 1.
  DrawInstallerScreen(p);
  // After a restart the traps of the last pass are still set, so they are cleared first. Both
  // routines leave by an exception: F1 starts the flow over, F2 ends the program.
  console.ClearTraps();
  console.SetTrap(1, [&p] { ShowInstallerHelp(p); });
  console.SetTrap(2, [&p] { EndInstaller(p); });
  console.TrapOn(1);
  console.TrapOn(2);
  console.SetWindow(9, 18, 21, 60);
  console.SetColor(15, 1);
  console.ClearWindow();
  console.SetWindow(9, 18, 21, 61);
  // 2.
  AskDestination(pass, p);
  // 3. A root batch file that cannot be written ends the installer at once, without a word.
  try {
    WriteLines(p, ROOT_FILE, pass.destDrive + "\\x.bat", RootBatchLines(pass.destDrive, pass.destDir),
               platform::OpenMode::Output);
  } catch (const platform::DosError&) {
    p.dos.CloseAll();
    throw platform::ProgramEnd{1};
  }
  // 4.
  console.SetColor(15);
  console.PrintText("Destination Dir: " + pass.destDir + "\\");
  console.NewLine();
  // 5.
  try {
    // This fails if the folder exists or a parent is missing. CreatePath serves both cases, since
    // it passes over levels it cannot make.
    p.dos.MakeDirectory(pass.destDir);
  } catch (const platform::DosError&) {
    CreatePath(pass.destDir, p);
  }
  // 6.
  BackUpMenu(run, pass, p);
  // 7. From here on errors end the installer with the platform's report.
  AskSource(pass, p);
  // 8.
  WriteLines(p, ROOT_FILE, pass.destDrive + "\\QUORRAX.CFG", ConfigLines(pass.destDir), platform::OpenMode::Output);
  // 9.
  console.SetColor(15);
  console.PrintText("Source of Files: " + pass.sourceDir);
  console.NewLine();
  if (!pass.sourceDir.empty() && pass.sourceDir.back() == '\\') pass.sourceDir.pop_back();
  if (pass.destDir.size() < 3) pass.destDir += "\\";
  // 10.
  console.SetColor(14);
  if (p.dos.FindFirst(pass.sourceDir + "\\*.*").empty()) {
    console.PrintText("No Files Found in " + pass.sourceDir);
    console.NewLine();
    // Leaves time to read the message before the next pass redraws the screen.
    console.Delay(2);
    throw platform::Restart{};
  }
  // 11.
  CopyFiles(pass, p);
  // 12.
  AskAboutBoot(pass, p);
  // 13.
  ShowCompletion(run, pass, p);
}

int RunInstaller(platform::Platform& p) {
  InstallerRun run;
  // The panel's keys answer the mouse too.
  p.console.SetClickKeys(PanelClickKeys());
  p.console.EnableMouse(true);
  for (;;) {
    try {
      RunInstallation(run, p);
    } catch (const platform::Restart&) {
      continue;
    } catch (const platform::ProgramEnd& end) {
      p.console.Flush();
      return end.status;
    } catch (const platform::DosError& error) {
      return platform::ReportUnhandledError(p.console, error);
    }
  }
}

}  // namespace installer
