// The WAV file and the output that renders the tone queue into it as the clock moves.
#include "platform/sound/wav_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/regular_file.h"
#include "platform/sound/synthesiser.h"

namespace platform::sound {
namespace {

// Records the tones as 16-bit mono samples in a WAV file, with no thread of its own. Each call
// first renders the time that has passed since the last one, then changes the queue, and the
// destructor writes what is left of it. The synthesiser's cursor says how far the sound has been
// rendered, while the file keeps its own data size, so a continued capture grows at its end
// although the cursor starts at 0. The header is rewritten after each successful append, so the
// file can be read while the program runs.
constexpr std::size_t HEADER_BYTES = 44;
// The size field at offset 4 counts the data and the 36 header bytes that follow the field, and
// their sum must fit in 32 bits: 4294967295 - 36 = 4294967259.
constexpr std::uint32_t MAX_DATA_BYTES = std::numeric_limits<std::uint32_t>::max() - (HEADER_BYTES - 8);
constexpr std::size_t CHUNK_FRAMES = 4096;
constexpr double CONTINUE_WITHIN_SECONDS = 60;

void Put16(unsigned char* at, std::uint16_t v) {
  at[0] = static_cast<unsigned char>(v);
  at[1] = static_cast<unsigned char>(v >> 8);
}
// Lowest byte first whatever the machine's own order, as RIFF wants it: 44100 (0xAC44) becomes 44
// AC 00 00.
void Put32(unsigned char* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::array<unsigned char, HEADER_BYTES> Header(std::uint32_t dataBytes) {
  std::array<unsigned char, HEADER_BYTES> h{};
  std::memcpy(&h[0], "RIFF", 4);
  Put32(&h[4], static_cast<std::uint32_t>(HEADER_BYTES - 8 + dataBytes));
  std::memcpy(&h[8], "WAVEfmt ", 8);
  Put32(&h[16], 16);               // the format chunk's size
  Put16(&h[20], 1);                // PCM
  Put16(&h[22], 1);                // mono
  Put32(&h[24], SAMPLE_RATE);
  Put32(&h[28], SAMPLE_RATE * 2);  // bytes per second
  Put16(&h[32], 2);                // bytes per frame
  Put16(&h[34], 16);               // bits per sample
  std::memcpy(&h[36], "data", 4);
  Put32(&h[40], dataBytes);
  return h;
}

bool WriteAll(int fd, const void* data, std::size_t size, off_t at) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = pwrite(fd, bytes, size, at);
    if (n < 0 && errno == EINTR) continue;
    // A write of nothing counts as a failure too; retrying it could loop for ever.
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
    at += n;
  }
  return true;
}

class WavOutput final : public SoundOutput {
 public:
  WavOutput(std::unique_ptr<WavFile> file, Clock& clock, int volumePercent)
      : file_(std::move(file)), clock_(clock), synth_(volumePercent) {
    synth_.SetOrigin(clock_.Now(), 0);
  }
  ~WavOutput() override {
    // Goes no further than the end of the last tone, and at most one second past the present. With
    // no tone pending, End() is the cursor and nothing is written.
    const std::int64_t end = std::min(synth_.End(), synth_.FrameAt(clock_.Now() + std::chrono::seconds(1)));
    RenderTo(end);
  }
  void Tone(double frequencyHz, double ticks, MonoTime start, Attention) override {
    // Rendering before placing fixes the past in the file. A start that is already behind the
    // cursor, say by 1 ms, is then moved about 44 frames later by Place, along with the origin.
    RenderTo(synth_.FrameAt(clock_.Now()));
    synth_.Place(frequencyHz, ticks, start);
  }
  void Music(std::string_view) override { RenderTo(synth_.FrameAt(clock_.Now())); }
  void Silence() override {
    // Clear drops all that is not yet rendered, so the part that had time to sound must be written
    // first.
    RenderTo(synth_.FrameAt(clock_.Now()));
    synth_.Clear();
  }

 private:
  void RenderTo(std::int64_t frame) {
    std::array<std::int16_t, CHUNK_FRAMES> chunk;
    while (synth_.Cursor() < frame) {
      const auto n = static_cast<std::size_t>(std::min<std::int64_t>(CHUNK_FRAMES, frame - synth_.Cursor()));
      synth_.Render(chunk.data(), n);
      file_->Append(chunk.data(), n);
    }
  }
  std::unique_ptr<WavFile> file_;
  Clock& clock_;
  Synthesiser synth_;
};

}  // namespace

// The data size of a capture this output wrote, when `fd` holds one: its header is the one
// it would write for the data behind it.
std::optional<std::uint32_t> CaptureData(int fd, off_t size) {
  if (size < static_cast<off_t>(HEADER_BYTES) || size - HEADER_BYTES > MAX_DATA_BYTES || (size - HEADER_BYTES) % 2 != 0) {
    return std::nullopt;
  }
  const auto dataBytes = static_cast<std::uint32_t>(size - HEADER_BYTES);
  std::array<unsigned char, HEADER_BYTES> header{};
  // The header must state exactly the size found on disk: a file of 1044 bytes needs one for 1000
  // data bytes. A capture cut off between its data and its header therefore does not match.
  if (pread(fd, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()) || header != Header(dataBytes)) {
    return std::nullopt;
  }
  return dataBytes;
}

std::unique_ptr<WavFile> WavFile::Create(const std::string& path, std::string& problem) {
  int error = 0;
  // Opened without O_TRUNC and for reading as well, because an earlier capture may have to be
  // checked and kept.
  const int fd = OpenRegularFile(path, O_RDWR | O_CREAT, error);
  if (fd < 0) {
    problem = OpenErrorText(error);
    return nullptr;
  }
  // From here the descriptor belongs to the object, so the failure return below closes it too.
  auto file = std::unique_ptr<WavFile>(new WavFile(fd));
  // A run that starts soon after the last one ended (the menu again after a launched program)
  // goes on with its capture, the silence between them included: the file is the sound of the
  // whole cycle. Anything else is begun anew.
  struct stat info {};
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // File times follow the realtime clock, hence CLOCK_REALTIME above. A failed fstat gives -1, and
  // a file time in the future is negative as well; both begin the file anew.
  const double sinceWrite = fstat(fd, &info) == 0 ? static_cast<double>(now.tv_sec - info.st_mtim.tv_sec) +
                                                         static_cast<double>(now.tv_nsec - info.st_mtim.tv_nsec) / 1e9
                                                   : -1;
  const auto captured = sinceWrite >= 0 && sinceWrite <= CONTINUE_WITHIN_SECONDS ? CaptureData(fd, info.st_size) : std::nullopt;
  // Tests whether there is a capture, not its size: one with 0 data bytes is continued too.
  if (captured) {
    file->dataBytes_ = *captured;
    std::array<std::int16_t, CHUNK_FRAMES> silence{};
    // Two seconds make 88200 frames: 21 full chunks and a last one of 2184, after which gap is
    // negative and the loop ends.
    for (auto gap = static_cast<std::int64_t>(sinceWrite * SAMPLE_RATE); gap > 0; gap -= static_cast<std::int64_t>(CHUNK_FRAMES)) {
      file->Append(silence.data(), static_cast<std::size_t>(std::min<std::int64_t>(gap, CHUNK_FRAMES)));
    }
    return file;
  }
  const auto header = Header(0);
  if (ftruncate(fd, 0) != 0 || !WriteAll(fd, header.data(), header.size(), 0)) {
    problem = std::strerror(errno);
    return nullptr;
  }
  return file;
}

WavFile::~WavFile() { close(fd_); }

void WavFile::Append(const std::int16_t* samples, std::size_t count) {
  // dataBytes_ never exceeds the maximum, so the subtraction cannot wrap. At the limit further
  // samples are dropped; the maximum is odd, so the next line rounds down to whole samples.
  std::size_t bytes = std::min<std::size_t>(count * 2, MAX_DATA_BYTES - dataBytes_);
  bytes &= ~std::size_t{1};
  if (bytes == 0) return;
  unsigned char little[CHUNK_FRAMES * 2];
  for (std::size_t done = 0; done < bytes;) {
    const std::size_t part = std::min(bytes - done, sizeof little);
    for (std::size_t i = 0; i < part / 2; ++i) Put16(&little[2 * i], static_cast<std::uint16_t>(samples[done / 2 + i]));
    // On failure dataBytes_ stays as it was, and the next Append writes over the same place. The
    // size and the header move on only once all the data is in the file.
    if (!WriteAll(fd_, little, part, static_cast<off_t>(HEADER_BYTES + dataBytes_ + done))) return;
    done += part;
  }
  dataBytes_ += static_cast<std::uint32_t>(bytes);
  const auto header = Header(dataBytes_);
  WriteAll(fd_, header.data(), header.size(), 0);
}

std::unique_ptr<SoundOutput> MakeWavOutput(const std::string& path, Clock& clock, int volumePercent,
                                           std::string& problem) {
  auto file = WavFile::Create(path, problem);
  if (!file) return nullptr;
  return std::make_unique<WavOutput>(std::move(file), clock, volumePercent);
}

}  // namespace platform::sound
