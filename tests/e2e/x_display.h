// A desktop for one test: an X server of its own (Xvfb on a free display number between :50
// and :99), and what a user does with a window there: find it by its title, look at its
// pixels, type a key into it (xdotool, ImageMagick's import).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace e2e {

struct Rgb {
  int red = 0, green = 0, blue = 0;
};

class XDisplay {
 public:
  // Starts the server; on failure records a test failure and Name() is empty.
  XDisplay();
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  // ":57", the value of DISPLAY for its programs.
  const std::string& Name() const { return name_; }
  // The first window whose title contains `title`, waited for at most `timeout`.
  std::optional<std::string> WaitForWindow(std::string_view title, std::chrono::milliseconds timeout);
  // Whether no window with that title is left, waited for at most `timeout`.
  bool WaitForNoWindow(std::string_view title, std::chrono::milliseconds timeout);
  // The colour of one pixel of the window's picture (import's screenshot of it).
  std::optional<Rgb> Pixel(const std::string& window, int x, int y, const std::string& screenshot);
  // Gives the window the keyboard and types the key (an X key name: "a", "Escape").
  bool SendKey(const std::string& window, std::string_view key);

 private:
  std::string Tool(const std::vector<std::string>& argv, int* status = nullptr) const;
  std::string name_;
  pid_t server_ = 0;
};

}  // namespace e2e
