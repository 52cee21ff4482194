// Headless backend: no display, no window system. The window is a record,
// presented images land in lastImage(), events come from a queue that the
// engine and tests fill, and message boxes answer from a queue.
#include <deque>

#include "platform/host/headless.h"

bool HeadlessVideo::create(const std::string& titleUtf8, int width, int height) {
  if (failCreate_) return false;
  exists_ = true;
  title_ = titleUtf8;
  visible_ = false;
  full_ = false;
  setImageSize(width, height);
  return true;
}

void HeadlessVideo::destroy() { exists_ = false; visible_ = false; }

bool HeadlessVideo::position(int* x, int* y) const {
  if (x) *x = x_;
  if (y) *y = y_;
  return true;
}

void HeadlessVideo::clientSize(int* width, int* height) const {
  if (width) *width = imageWidth();
  if (height) *height = imageHeight();
}

bool HeadlessVideo::setFullScreen(bool on) {
  full_ = on;
  return true;
}

bool HeadlessEvents::poll(HostMsg* msg) {
  if (queue_.empty()) return false;
  *msg = queue_.front();
  queue_.pop_front();
  return true;
}

int HeadlessMessageBoxes::show(const std::string& text, const std::string& caption, uint32_t type) {
  int answer = HOSTunattendedAnswer(type);
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  shown_.push_back({text, caption, type, answer});
  return answer;
}
