// Tones measured from samples, as a listener with a scope would: a WAV file read back, cut into
// tones where the wave dips between them, and each tone's frequency (from its zero crossings)
// and length (in milliseconds) found.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace sound_analysis {

struct Wav {
  int sampleRate = 0, channels = 0, bits = 0;
  std::uint32_t declaredDataBytes = 0;
  std::size_t fileBytes = 0;
  std::vector<std::int16_t> samples;
};

inline std::uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24; }
inline std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// The file's format and samples; nullopt when it is not a RIFF WAVE file with fmt and data.
inline std::optional<Wav> ReadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(&bytes[8], "WAVE", 4) != 0) {
    return std::nullopt;
  }
  Wav wav;
  wav.fileBytes = bytes.size();
  bool haveFormat = false;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::uint32_t size = Le32(&bytes[at + 4]);
    const unsigned char* body = &bytes[at + 8];
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16 && at + 8 + 16 <= bytes.size()) {
      wav.channels = Le16(body + 2);
      wav.sampleRate = static_cast<int>(Le32(body + 4));
      wav.bits = Le16(body + 14);
      haveFormat = true;
    } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
      wav.declaredDataBytes = size;
      const std::size_t available = std::min<std::size_t>(size, bytes.size() - at - 8);
      for (std::size_t i = 0; i + 1 < available; i += 2) wav.samples.push_back(static_cast<std::int16_t>(Le16(body + i)));
      return haveFormat ? std::optional<Wav>(wav) : std::nullopt;
    }
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

struct Tone {
  double frequencyHz = 0;
  double lengthMs = 0;
  double startMs = 0;  // from the first sample
  std::size_t first = 0, last = 0;  // sample indexes, inclusive
};

inline std::ostream& operator<<(std::ostream& out, const Tone& t) {
  return out << std::lround(t.frequencyHz) << " Hz for " << t.lengthMs << " ms at " << t.startMs << " ms";
}

// Tones are the stretches of samples above half the loudest one, joined across their own zero
// crossings and cut where at least four samples in a row stay quiet (the ramps between tones,
// or silence); each reaches out to the neighbouring silence or to the middle of the dip.
inline std::vector<Tone> FindTones(const std::vector<std::int16_t>& s, int sampleRate) {
  int peak = 0;
  for (std::int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
  std::vector<Tone> tones;
  if (peak == 0) return tones;
  const auto loud = [&](std::size_t i) { return std::abs(static_cast<int>(s[i])) * 2 >= peak; };
  constexpr std::size_t QUIET_RUN = 4;
  std::size_t i = 0;
  std::size_t previousEnd = 0;  // one past the last tone's last sample
  while (i < s.size()) {
    while (i < s.size() && !loud(i)) ++i;
    if (i == s.size()) break;
    std::size_t begin = i, end = i;  // loud samples in [begin, end]
    for (std::size_t quiet = 0; i < s.size(); ++i) {
      if (loud(i)) {
        end = i;
        quiet = 0;
      } else if (++quiet >= QUIET_RUN) {
        break;
      }
    }
    // Out through the ramp to the silence, or to the middle of the dip before the next tone.
    std::size_t first = begin;
    const std::size_t floorFirst = tones.empty() ? 0 : previousEnd;
    while (first > floorFirst && s[first - 1] != 0) --first;
    std::size_t last = end;
    std::size_t nextLoud = end + 1;
    while (nextLoud < s.size() && !loud(nextLoud)) ++nextLoud;
    const std::size_t ceiling = nextLoud < s.size() ? (end + nextLoud) / 2 : s.size() - 1;
    while (last < ceiling && s[last + 1] != 0) ++last;
    if (!tones.empty() && first < tones.back().last + 1) first = tones.back().last + 1;
    // Zero crossings, placed between samples by linear interpolation.
    std::vector<double> crossings;
    for (std::size_t k = first; k < last; ++k) {
      const double a = s[k], b = s[k + 1];
      if ((a < 0 && b >= 0) || (a >= 0 && b < 0)) crossings.push_back(static_cast<double>(k) + a / (a - b));
    }
    Tone tone;
    tone.first = first;
    tone.last = last;
    tone.lengthMs = static_cast<double>(last - first + 1) * 1000.0 / sampleRate;
    tone.startMs = static_cast<double>(first) * 1000.0 / sampleRate;
    if (crossings.size() >= 2) {
      tone.frequencyHz = static_cast<double>(crossings.size() - 1) / (2 * (crossings.back() - crossings.front())) * sampleRate;
    } else if (crossings.size() == 1) {  // a tone of about one cycle: its first half from its start
      tone.frequencyHz = sampleRate / (2 * (crossings[0] - static_cast<double>(first)));
    }
    tones.push_back(tone);
    previousEnd = last + 1;
    i = end + 1;
    while (i < s.size() && !loud(i)) ++i;
    i = std::max(i, last + 1);
  }
  return tones;
}

// A tone's expected length in milliseconds: timer ticks of 1/18.20648 second.
inline double TicksMs(double ticks) { return ticks / 18.20648 * 1000; }

}  // namespace sound_analysis
