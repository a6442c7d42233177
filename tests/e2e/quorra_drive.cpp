// The temporary drive C: of an end-to-end run of the menu program.
#include "tests/e2e/quorra_drive.h"

#include <functional>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace e2e {

// Builds a throwaway C: drive in a temporary host folder, maps DOS paths onto it, and drives the
// menu program and its installer there through a tmux session. The folder is made first, and the
// drive's subfolders inside it. Host() then turns each DOS path into a host path for the calls
// that make, write and read files, and for the session's working folder. The environment handed to
// a session points the program at the same folder. The remaining functions recognise screens by
// text and colour at fixed cells, and answer the installer one screen at a time.
TemporaryFolder::TemporaryFolder(std::string_view prefix) {
  std::string folderTemplate = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp writes the generated name over the X's in place, so it needs the string's own writable
  // buffer.
  if (mkdtemp(folderTemplate.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a temporary folder: " << std::strerror(errno);
    return;
  }
  path_ = std::filesystem::canonical(folderTemplate);
}

TemporaryFolder::~TemporaryFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  // Owner permissions are added as the walk goes, so a directory is opened up before the iterator
  // descends into it and remove_all can then delete its entries.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Changing permissions follows a symlink, which could alter a target outside this folder.
    if (!it->is_symlink(ec)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ec);
    }
  }
  std::filesystem::remove_all(path_, ec);
}

QuorraDrive::QuorraDrive() {
  // base_ is a member, so it is already built here. If that failed, root_ and outside_ stay empty.
  if (base_.Path().empty()) return;
  root_ = base_.Path() / "C";
  outside_ = base_.Path() / "outside";
  std::filesystem::create_directories(root_);
  std::filesystem::create_directories(outside_);
  std::filesystem::create_directories(base_.Path() / "home");
  std::filesystem::create_directories(base_.Path() / "data");
}

std::filesystem::path QuorraDrive::Host(std::string_view dosPath) const {
  if (dosPath.size() >= 2 && dosPath[1] == ':') dosPath.remove_prefix(2);
  std::filesystem::path path = root_;
  // Each name as it stands on the drive, found without regard to case (the program may spell a
  // file it creates in either case); a name not there yet as given.
  auto append = [&path](const std::string& part) {
    // An exact spelling wins over one differing in case. When the parent folder does not exist,
    // the error code leaves the iterator at its end and the name is appended as given.
    std::error_code ec;
    if (!std::filesystem::exists(path / part, ec)) {
      for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
        const std::string name = entry.path().filename().string();
        // This form of std::equal takes no end for the second range, so the sizes must match
        // first.
        if (name.size() == part.size() &&
            std::equal(name.begin(), name.end(), part.begin(), [](char a, char b) {
              return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
            })) {
          path /= name;
          return;
        }
      }
    }
    path /= part;
  };
  std::string part;
  for (char c : dosPath) {
    // Empty names are skipped: "C:\" gives root_ itself, and "C:\UM\MENU.DAT" appends "UM", with
    // the last name added after the loop.
    if (c == '\\') {
      if (!part.empty()) append(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) append(part);
  return path;
}

void QuorraDrive::MakeDirectory(std::string_view dosPath) const {
  std::error_code ec;
  std::filesystem::create_directories(Host(dosPath), ec);
  if (ec) ADD_FAILURE() << "cannot make " << Host(dosPath) << ": " << ec.message();
}

void QuorraDrive::WriteLines(std::string_view dosPath, const std::vector<std::string>& lines) const {
  std::ofstream out(Host(dosPath), std::ios::binary | std::ios::trunc);
  for (const auto& line : lines) out << line << "\r\n";
  // A failed open is caught here too, since writes to a failed stream do nothing.
  if (!out) ADD_FAILURE() << "cannot write " << Host(dosPath);
}

std::optional<std::string> QuorraDrive::Read(std::string_view dosPath) const { return ReadWholeFile(Host(dosPath)); }

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream contents;
  // An empty file inserts nothing, but str() still gives "", which stays distinct from nullopt.
  contents << in.rdbuf();
  return contents.str();
}

std::map<std::string, std::string> QuorraDrive::Environment() const {
  return {
      {"QUORRA_DRIVE_C", root_.string()},
      {"QUORRA_SOUND", "log:" + (outside_ / "sound.log").string()},
      {"HOME", (base_.Path() / "home").string()},
      {"XDG_DATA_HOME", (base_.Path() / "data").string()},
  };
}

SessionOptions QuorraDrive::Quorrax(std::string_view workingDos, int width, int height) const {
  SessionOptions options;
  options.command = {QUORRAX_BINARY};
  options.workingFolder = Host(workingDos);
  options.environment = Environment();
  options.width = width;
  options.height = height;
  return options;
}

testing::AssertionResult WaitForTheInstallersFirstQuestion(TmuxSession& session, std::chrono::milliseconds wait) {
  return session.WaitFor("the installer's destination question", [](const Screen& s) {
    return s.Text(9, 21, 37) == "Complete DRIVE:\\PATH to install into?";
  }, wait);
}

// Walks the table in order, sending keys only once their screen shows, and returns the first
// failed wait or send. It does not wait for anything after the last Enter.
testing::AssertionResult InstallWithTheDefaultAnswers(TmuxSession& session, std::chrono::milliseconds stepWait) {
  struct Step {
    const char* awaited;
    std::function<bool(const Screen&)> shown;
    std::vector<std::string> keys;  // key names, or text when not a key name
  };
  const Step steps[] = {
      {"the destination question", [](const Screen& s) { return s.Text(9, 21, 37) == "Complete DRIVE:\\PATH to install into?"; },
       {"Enter"}},
      {"the source question offering A:\\", [](const Screen& s) { return s.Text(12, 21, 15) == "<ENTER> for A:\\"; },
       {"Enter"}},
      {"the boot question", [](const Screen& s) { return s.Text(15, 20, 35) == "very minor modification now? <Y/n> "; },
       {"Y", "Enter"}},
      {"the completion screen",
       [](const Screen& s) { return s.Text(18, 20, 40) == " * INSTALL COMPLETE * <ENTER> TO EXIT * "; }, {"Enter"}},
  };
  for (const Step& step : steps) {
    if (auto shown = session.WaitFor(step.awaited, step.shown, stepWait); !shown) return shown;
    for (const std::string& key : step.keys) {
      if (auto sent = IsKeyName(key) ? session.SendKeys({key}) : session.SendText(key); !sent) return sent;
    }
  }
  return testing::AssertionSuccess();
}

bool MainScreenAt(const Screen& screen, int top, int left) {
  // Rows and columns here count from 1 within the picture, so with top and left 0 they are the
  // pane's own.
  auto frame = [&](int row, int col) {
    return screen.At(top + row, left + col).ch == 221 && screen.Colours(top + row, left + col) == ColourPair{12, 4};
  };
  return frame(1, 1) && frame(13, 1) && frame(25, 1) && frame(2, 80) && frame(24, 80) &&
         screen.Text(top + 24, left + 1, 80).find("EXIT") != std::string::npos;
}

// Splits only at CR LF: "A\r\nB" gives "A" and "B", "A\r\n" gives just "A", and empty contents
// give no lines. A lone LF stays inside its line.
std::vector<std::string> DosLines(const std::string& contents) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < contents.size()) {
    const auto end = contents.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(contents.substr(start));
      break;
    }
    lines.push_back(contents.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace e2e
