/*
 * Keeps the backend-independent half of the window: the screen image, the lost state and the
 * animation of one loaded cursor. present() clips a box before presentImage() sees it. setCursor()
 * and tickCursor() change the handle or the step and leave it to applyCursor() to call the backend
 * when the visible result differs.
 */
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
  // A box that is empty after clipping counts as success with nothing to draw.
  if (b.left >= b.right || b.top >= b.bottom) return true;
  if (presentImage(b)) return true;
  lost_ = true;
  return false;
}

uint32_t Video::loadCursor(HostCursor cursor) {
  // Taken before the handle changes. Hiding the replaced cursor also resets appliedFrame_;
  // otherwise frame 0 of the new one could pass for already shown.
  const bool wasShown = cursorShown_ != 0 && cursorShown_ == loadedHandle_;
  dropCursorFrames();
  loaded_ = std::move(cursor);
  step_ = 0;
  stepStarted_ = false;
  // Handles 0 and 1 mean none and the arrow.
  loadedHandle_ = loadedHandle_ < 2 || loadedHandle_ == UINT32_MAX ? 2 : loadedHandle_ + 1;
  if (wasShown) {
    cursorShown_ = 0;
    applyCursor();
  }
  return loaded_.frames.empty() ? 0 : loadedHandle_;
}

void Video::setCursor(uint32_t handle) {
  // Setting the same handle again lets a running animation continue.
  if (handle != cursorShown_) {
    cursorShown_ = handle;
    step_ = 0;
    stepStarted_ = false;
  }
  applyCursor();
}

void Video::tickCursor(uint64_t nowMs) {
  if (cursorShown_ < 2 || cursorShown_ != loadedHandle_ || loaded_.steps.size() < 2) return;
  if (!stepStarted_ || nowMs < stepStartMs_) stepStartMs_ = nowMs;
  stepStarted_ = true;
  // Steps of 100 and 50 ms make a cycle of 150. At 430 ms after the start of step 0, two cycles
  // are skipped and 130 ms remain, so the loop moves to step 1 with 30 ms used. The minimum of 1
  // ms keeps the divisor above zero.
  uint64_t cycle = 0;
  for (const HostCursorStep& s : loaded_.steps) cycle += static_cast<uint64_t>(std::max(1, s.durationMs));
  // Whole cycles that passed between ticks change nothing.
  if (nowMs - stepStartMs_ >= cycle) stepStartMs_ += (nowMs - stepStartMs_) / cycle * cycle;
  for (;;) {
    const uint64_t d = static_cast<uint64_t>(std::max(1, loaded_.steps[step_].durationMs));
    if (nowMs - stepStartMs_ < d) break;
    stepStartMs_ += d;
    step_ = (step_ + 1) % loaded_.steps.size();
  }
  applyCursor();
}

void Video::applyCursor() {
  bool arrow = cursorShown_ == VideoArrowCursor;
  int index = -1;
  if (cursorShown_ >= 2 && cursorShown_ == loadedHandle_ && !loaded_.frames.empty()) {
    index = loaded_.steps.empty() ? 0 : loaded_.steps[step_ % loaded_.steps.size()].frame;
    if (index < 0 || static_cast<size_t>(index) >= loaded_.frames.size()) index = 0;
  }
  if (index == appliedFrame_ && arrow == appliedArrow_) return;
  appliedFrame_ = index;
  appliedArrow_ = arrow;
  showCursorFrame(arrow, index >= 0 ? &loaded_.frames[static_cast<size_t>(index)] : nullptr, index);
}
