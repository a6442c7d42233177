// The key decoder fed terminal bytes and time-outs, as the presenter feeds it. The input's
// first byte chooses UTF-8 or Latin-1, whether the terminal has keys of its own and the Escape
// delay (the default, none, a second or the longest); then
// records follow: a length byte 1-127 and that many bytes fed at once, a byte 128-255 that
// lets (byte - 128) × 10 ms go by (timing out what waits when its deadline has passed), or 0,
// an immediate time-out. The bytes of the records, fed one at a time and then all at once
// (with no time-out between them), give the same keys: how the terminal cuts its output into
// reads does not change the keys.
#include <array>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/console/console.h"
#include "platform/console/mouse.h"
#include "platform/terminal/key_decoder.h"
#include "platform/text/text_encoding.h"

namespace {

constexpr std::array<std::chrono::milliseconds, 4> ESCAPE_DELAYS = {
    platform::ESCAPE_TIMEOUT, std::chrono::milliseconds(0), std::chrono::milliseconds(1000),
    platform::LONGEST_ESCAPE_DELAY};

std::vector<platform::KeySequence> TerminalKeys() {
  return {{"\x1bOP", platform::key::Extended(59)},     {"\x1b[11~", platform::key::Extended(59)},
          {"\x1b[[A", platform::key::Extended(59)},    {"\x1b[1;2P", platform::key::Extended(84)},
          {"\x1b[200~", platform::key::Extended(82)},  {"\x1bOw", platform::Key(1, '7')}};
}

// A mouse key carries a press, a release or a turn of the wheel at a cell of the terminal
// (1-based), and is the key of the event it carries.
bool IsMouseKey(const platform::Key& key) {
  const auto event = platform::AsMouse(key);
  if (!event || platform::MouseKey(*event) != key || event->row < 1 || event->col < 1) return false;
  const bool wheel = event->button == platform::MouseButton::WHEEL_UP || event->button == platform::MouseButton::WHEEL_DOWN;
  return !wheel || event->press;
}

// A character key is one character in UTF-8.
bool IsCharacterKey(const platform::Key& key) {
  return !key.empty() && key[0] != '\0' && platform::IsValidUtf8(key) && platform::CharacterCount(key) == 1;
}

// Every key is one character, character 0 and an extended code, or a mouse key.
std::vector<platform::Key> TakeKeys(platform::KeyDecoder& decoder) {
  std::vector<platform::Key> keys;
  while (auto key = decoder.Next()) {
    fuzz::Check(IsCharacterKey(*key) || (key->size() == 2 && (*key)[0] == '\0') || IsMouseKey(*key),
                "a key is a character, an extended code or a mouse key", *key);
    keys.push_back(std::move(*key));
  }
  return keys;
}

// The keys of these bytes fed in reads of `chunk` bytes, then a time-out.
std::vector<platform::Key> KeysOf(bool utf8, bool ownKeys, std::string_view bytes, std::size_t chunk) {
  platform::KeyDecoder decoder(utf8, ownKeys ? TerminalKeys() : std::vector<platform::KeySequence>{});
  std::vector<platform::Key> keys;
  for (std::size_t i = 0; i < bytes.size(); i += chunk) {
    decoder.Feed(bytes.substr(i, chunk));
    for (platform::Key& k : TakeKeys(decoder)) keys.push_back(std::move(k));
  }
  decoder.TimeOut();
  for (platform::Key& k : TakeKeys(decoder)) keys.push_back(std::move(k));
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool utf8 = (data[0] & 1) != 0;
  const bool ownKeys = (data[0] & 2) != 0;
  const std::chrono::milliseconds escapeDelay = ESCAPE_DELAYS[(data[0] >> 2) & 3];
  platform::KeyDecoder decoder(utf8, ownKeys ? TerminalKeys() : std::vector<platform::KeySequence>{}, escapeDelay);
  platform::MonoTime now{0};
  std::string fed;
  for (std::size_t i = 1; i < size;) {
    const std::uint8_t record = data[i++];
    if (record == 0) {
      decoder.TimeOut();
      fuzz::Check(!decoder.Pending(), "nothing waits after a time-out");
    } else if (record < 128) {
      const std::size_t count = std::min<std::size_t>(record, size - i);
      decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + i), count), now);
      fed.append(reinterpret_cast<const char*>(data + i), count);
      i += count;
      now += std::chrono::milliseconds(1);
    } else {
      now += std::chrono::milliseconds(10 * (record - 128));
      if (const auto deadline = decoder.Deadline(); deadline && *deadline <= now) {
        decoder.TimeOut();
        fuzz::Check(!decoder.Pending(), "nothing waits after a time-out");
      }
    }
    fuzz::Check(decoder.Pending() == decoder.Deadline().has_value(), "a deadline is set while a key is unfinished");
    TakeKeys(decoder);
  }
  fuzz::Check(KeysOf(utf8, ownKeys, fed, 1) == KeysOf(utf8, ownKeys, fed, fed.size() + 1),
              "the keys do not depend on how the bytes are cut into reads");
  return 0;
}
