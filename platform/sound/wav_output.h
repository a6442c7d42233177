// QUORRA_SOUND=wav:PATH: everything the speaker plays, silence included, written to a WAV file
// (44,100 Hz, mono, 16-bit) in time with the clock, its header valid after every write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/sound/speaker.h"

namespace platform::sound {

// A WAV file being written: the header is rewritten after every append, so the file can be
// played at any moment, also after the program was killed.
class WavFile {
 public:
  // Null, with the reason in `problem`, when the file cannot be made.
  static std::unique_ptr<WavFile> Create(const std::string& path, std::string& problem);
  ~WavFile();
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  // Appends samples; what would take the file past the format's 4 GiB is dropped.
  void Append(const std::int16_t* samples, std::size_t count);
  std::uint64_t Frames() const { return dataBytes_ / 2; }

 private:
  explicit WavFile(int fd) : fd_(fd) {}
  int fd_;
  std::uint32_t dataBytes_ = 0;
};

// The file begins at the output's creation (or goes on with the capture of a run that ended
// within the last minute, the silence between them included); a tone is written once the
// clock has passed it,
// so a silence cuts it where it was heard. At the end the tones still queued are written, for
// at most a second.
std::unique_ptr<SoundOutput> MakeWavOutput(const std::string& path, Clock& clock, int volumePercent,
                                           std::string& problem);

}  // namespace platform::sound
