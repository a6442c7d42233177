// DOS paths taken apart and resolved onto real drives: drive C: with a few folders and files
// (the working directory is C:\UM) and drive D:. A resolved host path never leaves the folder
// of its drive, whatever the path says.
#include <memory>

#include "fuzz/fuzz_support.h"
#include "platform/dos/dos.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The drives, made once: resolving changes nothing on them. The working directory is C:\UM
// only while a path is resolved, so that libFuzzer's own paths keep their meaning.
struct Drives {
  Drives() {
    c.Write("UM/MENU.DAT", "EDITOR,EDIT\r\n");
    c.Write("UM/Docs/Letter.txt", "Dear\r\n");
    c.Write("GAMES/chess/CHESS.EXE", "");
    c.Write("ReadMe.TXT", "");
    d.Write("DATA/x.dat", "");
    const fuzz::InFolder working(std::filesystem::path(c.Path()) / "UM");
    platform::DriveMap map;
    map.Map('C', c.Path());
    map.Map('D', d.Path());
    platform = std::make_unique<platform::HeadlessPlatform>(std::move(map));
  }
  platform::TempFolder c, d;
  std::unique_ptr<platform::HeadlessPlatform> platform;
};

// Inside `folder`: the folder itself or below it, with no "." or ".." component on the way.
bool InsideFolder(std::string_view hostPath, std::string_view folder) {
  if (hostPath == folder) return true;
  if (!hostPath.starts_with(folder) || hostPath[folder.size()] != '/') return false;
  std::string_view rest = hostPath.substr(folder.size() + 1);
  for (;;) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    rest.remove_prefix(slash + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Drives drives;
  const fuzz::InFolder working(std::filesystem::path(drives.c.Path()) / "UM");
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const platform::DosPath path = platform::ParseDosPath(text);
  fuzz::Check(path.drive == 0 || (path.drive >= 'A' && path.drive <= 'Z'), "a drive is a letter in upper case");
  for (const std::string& part : path.parts) {
    fuzz::Check(!part.empty(), "no component is empty");
    fuzz::Check(part.find_first_of("\\/") == std::string::npos, "no component holds a separator", part);
  }
  fuzz::Check(!path.trailingSeparator || IsSeparator(text.back()), "a closing separator is in the text");

  platform::Dos& dos = drives.platform->dos;
  std::string hostPath;
  fuzz::RunToControlTransfer([&] { hostPath = dos.HostPath(text); });
  if (hostPath.empty()) return 0;  // a run-time error: not resolved
  const char drive = path.drive != 0 ? path.drive : 'C';
  const std::string folder = dos.Drives().Folder(drive).value_or("");
  fuzz::Check(InsideFolder(hostPath, folder), "a resolved path stays inside its drive's folder", hostPath);
  return 0;
}
