// The headless platform: the scripted keyboard, the clock that moves by what the program
// waits, and temporary folders for real files.
#include "platform/headless/headless.h"

#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/terminal/key_decoder.h"
#include "platform/text/text_encoding.h"

namespace platform {
namespace {

// Polls that find no key take no time, but a long run of them takes this long each, so that
// a program that only polls still sees time go by.
constexpr MonoTime POLL_TIME = std::chrono::milliseconds(1);
constexpr int FREE_POLLS = 1000;

}  // namespace

// ---- Clock ----

LocalTime HeadlessClock::LocalNow() {
  tm parts{};
  parts.tm_year = local_.year - 1900;
  parts.tm_mon = local_.month - 1;
  parts.tm_mday = local_.day;
  parts.tm_hour = local_.hour;
  parts.tm_min = local_.minute;
  parts.tm_sec = local_.second;
  // The nanoseconds of the set time join the elapsed time before the split, so they carry: 0.7 s
  // set and 0.5 s passed make 1.2 s, one whole second and 200,000,000 ns.
  const long long elapsed = (now_ - localBase_).count() + local_.nanosecond;
  // timegm and gmtime_r both work in UTC, so the host's time zone and daylight saving stay out of
  // it, while midnight, month and year ends still carry over.
  const time_t base = timegm(&parts) + static_cast<time_t>(elapsed / 1'000'000'000LL);
  tm out{};
  gmtime_r(&base, &out);
  return LocalTime{out.tm_year + 1900, out.tm_mon + 1, out.tm_mday, out.tm_hour, out.tm_min, out.tm_sec,
                   static_cast<long>(elapsed % 1'000'000'000LL)};
}

void HeadlessClock::SleepUntil(MonoTime t) {
  if (t > now_) now_ = t;
}

void HeadlessClock::SetLocalTime(const LocalTime& t) {
  local_ = t;
  localBase_ = now_;
}

// ---- Device ----

void HeadlessDevice::Type(std::string_view characters) {
  // New items cancel a grace time that is already running; ReadKey starts a fresh one when it next
  // finds the script empty.
  scriptEnded_ = false;
  for (std::size_t at = 0; at < characters.size();) {
    const std::size_t length = CharacterAt(characters, at).length;
    script_.push_back(Item{Key(characters.substr(at, length))});
    at += length;
  }
}

void HeadlessDevice::TypeFromTerminal(std::string_view bytes) {
  KeyDecoder decoder;
  decoder.Feed(bytes);
  decoder.TimeOut();
  while (auto k = decoder.Next()) Press(*k);
}

void HeadlessDevice::Press(const Key& k) {
  scriptEnded_ = false;
  script_.push_back(Item{k});
}

void HeadlessDevice::PressExtended(int code) { Press(Key{'\0', static_cast<char>(code)}); }

void HeadlessDevice::Click(int row, int col, MouseButton button) {
  Press(MouseKey(MouseEvent{button, true, row, col}));
}

void HeadlessDevice::Pause(double seconds) {
  scriptEnded_ = false;
  // The pause has no end yet: ReadKey sets it when the item reaches the front, so time spent
  // before that does not shorten it.
  script_.push_back(Item{Key{}, MonoTime{static_cast<long long>(seconds * 1e9)}});
}

void HeadlessDevice::Present(const ScreenState& screen) {
  shown_ = screen;
  ++presents_;
}

std::optional<Key> HeadlessDevice::ReadKey(MonoTime deadline) {
  for (;;) {
    if (script_.empty()) {
      if (!scriptEnded_) {
        scriptEnded_ = true;
        stopAt_ = clock_.Now() + grace_;
      }
      // The deadline decides before the clock moves: with the stop at 15 s, a wait until 12 s
      // passes and returns no key, while one until 20 s throws at once.
      if (deadline > stopAt_ || clock_.Now() >= stopAt_) throw HeadlessStop{};
      WaitWithoutKey(deadline);
      return std::nullopt;
    }
    Item& item = script_.front();
    if (!item.key.empty()) {
      emptyPolls_ = 0;
      Key k = item.key;
      script_.pop_front();
      return k;
    }
    if (!item.started) {
      item.started = true;
      item.until = clock_.Now() + item.pause;
    }
    // For a pause of 2 s begun at 10 s, a deadline of 11 s returns no key at 11 s; with 15 s the
    // clock goes to 12 s and the same call reads on to the next item.
    if (item.until <= clock_.Now() || deadline >= item.until) {
      if (item.until > clock_.Now()) waits_.push_back({clock_.Now(), item.until});
      clock_.SleepUntil(item.until);
      script_.pop_front();
      continue;
    }
    WaitWithoutKey(deadline);
    return std::nullopt;
  }
}

void HeadlessDevice::WaitWithoutKey(MonoTime deadline) {
  if (deadline > clock_.Now()) {
    emptyPolls_ = 0;
    waits_.push_back({clock_.Now(), deadline});
    clock_.SleepUntil(deadline);
  } else if (++emptyPolls_ > FREE_POLLS) {
    // The first 1000 polls in a row leave the clock still; the 1001st and each one after it add 1
    // ms, until a key or a real wait resets the count. Without this, a loop of polls would never
    // reach the end of a pause or of the grace time.
    clock_.Advance(POLL_TIME);
  }
}

// ---- Temporary folders ----

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quorra-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // mkdtemp has filled in the name in place; resolving links makes the path match what getcwd
  // reports once the process works in there.
  path_ = std::filesystem::canonical(pattern).string();
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Give write permission back to read-only files and folders, so that everything goes.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // A folder gets its permissions before the next increment opens it, so the walk can go down
    // into it.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::Write(const std::string& relative, std::string_view contents) const {
  const std::filesystem::path file = std::filesystem::path(path_) / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  return file.string();
}

std::string TempFolder::Read(const std::string& relative) const {
  // A file that cannot be opened reads as an empty string, the same as an empty file; Exists tells
  // them apart.
  std::ifstream in(std::filesystem::path(path_) / relative, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

bool TempFolder::Exists(const std::string& relative) const {
  return std::filesystem::exists(std::filesystem::path(path_) / relative);
}

// ---- The platform ----

HeadlessPlatform::HeadlessPlatform(DriveMap drives, Environment env)
    : speaker(console, MakeLogOutput([this](const std::string& line) { soundLog.push_back(line); })),
      dos(std::move(drives), std::move(env), console),
      platform_{clock, console, speaker, dos} {}

// Both end columns are included: 5 to 9 gives five bytes.
std::string HeadlessPlatform::RowText(int row, int from, int to) const {
  std::string text;
  for (int c = from; c <= to; ++c) text += static_cast<char>(console.Screen().Char(row, c));
  return text;
}

}  // namespace platform
