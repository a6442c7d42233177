// The blank screen a console starts with.
#include "platform/console/screen.h"

namespace platform {

ScreenImage ScreenState::BlankImage() {
  ScreenImage image{};
  for (int i = 0; i < SCREEN_BYTES; i += 2) {
    image[i] = ' ';
    image[i + 1] = Attribute(7, 0);
  }
  return image;
}

}  // namespace platform
