// Bytes typed at the prompt through the key decoder and the line editor: whatever comes, the
// line holds at most 127 characters of valid UTF-8 and no control character, escape bytes
// included, and the cursor stays within it.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/terminal/key_decoder.h"
#include "platform/text/text_encoding.h"
#include "shell/line_editor.h"

namespace {

constexpr std::size_t MAX_CHARACTERS = 127;

const std::vector<std::string> HISTORY = {"dir /w", "echo caf\xc3\xa9 \xe2\x82\xac", std::string(200, 'h')};

std::vector<std::string> Complete(std::string_view word) {
  if (word.empty()) return {};
  return {std::string(word) + "one.txt", std::string(word) + "two words.txt", std::string(word) + std::string(120, 'n')};
}

void CheckLine(const shell::LineEditor& editor) {
  const std::string text = editor.Text();
  fuzz::Check(editor.Length() <= MAX_CHARACTERS, "the line keeps at most 127 characters", text);
  fuzz::Check(editor.Cursor() <= editor.Length(), "the cursor stays within the line", text);
  fuzz::Check(platform::IsValidUtf8(text), "the line is valid UTF-8", text);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    fuzz::Check(byte >= 0x20 && byte != 0x7F, "no control character or escape byte in the line", text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::KeyDecoder decoder(true);
  shell::LineEditor editor(HISTORY, Complete, MAX_CHARACTERS);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (std::size_t i = 0; i < bytes.size(); i += 7) {
    decoder.Feed(bytes.substr(i, 7));
    if (i % 3 == 0) decoder.TimeOut();
    while (auto key = decoder.Next()) {
      editor.Take(*key);
      CheckLine(editor);
    }
  }
  decoder.TimeOut();
  while (auto key = decoder.Next()) {
    editor.Take(*key);
    CheckLine(editor);
  }
  return 0;
}
