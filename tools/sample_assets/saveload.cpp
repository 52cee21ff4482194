// The save, load and log screens: their plate and a slot's frame. The
// words on them are printed at run time.
#include "canvas.h"

namespace {

// The screens' 800 x 600 plate: a soft lilac blend with a header band for
// the tabs and a frame inset from the edge.
Canvas screenPlate() {
  Canvas c(800, 600, rgb(0x3A3050));
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) c.at(x, y) = mix(rgb(0x4A3C68), rgb(0x241C34), y / 600.0);
  plate(c, 10, 10, 780, 580, 16, rgb(0xC8B8E0), rgb(0xF4EEF8), rgb(0xDCD2EA));
  fillRect(c, 20, 62, 760, 2, rgb(0x8070A0));
  return c;
}

// A slot's 350 x 140 frame with the thumbnail's dark well at (14, 38).
Canvas slotFrame() {
  Canvas c(350, 140, rgb(0xF4EEF8));
  plate(c, 0, 0, 350, 140, 10, rgb(0x8070A0), rgb(0xFFFFFF), rgb(0xE6DDF2));
  fillRect(c, 12, 36, 124, 94, rgb(0x6A5A80));
  fillRect(c, 14, 38, 120, 90, rgb(0x302840));
  return c;
}

}  // namespace

bool ASSETSsaveload(const std::string& root) {
  static const AssetPicture pictures[] = {{"sl_plate", screenPlate}, {"sl_slot", slotFrame}};
  return ASSETSwritePictures(root + "/Graph", pictures, std::size(pictures));
}
