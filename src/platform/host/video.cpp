#include "platform/host/video.h"

#include <algorithm>

void Video::setImageSize(int w, int h) {
  imageWidth_ = w;
  imageHeight_ = h;
  last_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFF000000u);
}

bool Video::present(const Rect* box) {
  if (imageWidth_ <= 0 || lost_) return false;
  Rect b = box ? *box : Rect{0, 0, imageWidth_, imageHeight_};
  b.left = std::clamp(b.left, 0, imageWidth_);
  b.right = std::clamp(b.right, 0, imageWidth_);
  b.top = std::clamp(b.top, 0, imageHeight_);
  b.bottom = std::clamp(b.bottom, 0, imageHeight_);
  if (b.left >= b.right || b.top >= b.bottom) return true;
  if (presentImage(b)) return true;
  lost_ = true;
  return false;
}
