// The engine's one window and its picture: created hidden with an 800 x 600
// client area, shown, moved, switched to desktop full screen (letterboxed at
// the logical size) and fed BGRA images. The screen image is written in
// place by the presentation and keeps the last presented picture for
// screenshots and tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/cursor_image.h"
#include "shared/types.h"

struct VideoGeometry {
  int screenWidth = 800, screenHeight = 600;  // the desktop
  Rect workArea{0, 0, 800, 600};              // the desktop less panels
  int borderLeft = 0, borderTop = 0, borderRight = 0, borderBottom = 0;  // frame and caption
  int depth = 32;
};

class Video {
 public:
  virtual ~Video() = default;

  virtual bool create(const std::string& titleUtf8, int width, int height) = 0;
  virtual void destroy() = 0;
  virtual bool exists() const = 0;
  virtual void setTitle(const std::string& titleUtf8) = 0;
  virtual std::string title() const = 0;
  virtual void show(bool visible) = 0;
  virtual bool visible() const = 0;
  // Client-area position in desktop coordinates. position() returns false
  // where the backend cannot report one.
  virtual void setPosition(int x, int y) = 0;
  virtual bool position(int* x, int* y) const = 0;
  virtual void clientSize(int* width, int* height) const = 0;
  virtual bool setFullScreen(bool on) = 0;
  virtual bool fullScreen() const = 0;
  virtual void restore() = 0;  // leaves a maximised state
  virtual void warpMouse(int x, int y) = 0;
  // Presentation waits for the vertical blank while on.
  virtual void setVsync(bool on) = 0;
  virtual bool vsync() const = 0;
  virtual VideoGeometry geometry() const = 0;

  // Makes the presenter (renderer and texture) again; clears lost().
  virtual bool resetPresenter() = 0;
  // Set when a presenter call failed or the render device was reset; every
  // presentation fails until resetPresenter().
  bool lost() const { return lost_; }
  void markLost() { lost_ = true; }

  // The screen image: imageWidth() x imageHeight() BGRA pixels, rows
  // imageWidth() apart; null before the window exists. The presentation
  // writes the picture straight into it, so it is copied once.
  uint32_t* screenImage() { return imageWidth_ > 0 ? last_.data() : nullptr; }
  // Shows `box` (null: all) of the screen image after it changed. False when
  // it could not be shown.
  bool present(const Rect* box);

  // The mouse cursor over the window. Handle 0 shows none, VideoArrowCursor
  // the system arrow; loadCursor keeps one colour cursor and gives its
  // handle (each load replaces the one before, whose handle then shows
  // none). Only changes reach the backend.
  static constexpr uint32_t VideoArrowCursor = 1;
  uint32_t loadCursor(HostCursor cursor);
  void setCursor(uint32_t handle);
  uint32_t cursor() const { return cursorShown_; }
  // Steps an animated cursor to the frame due at `nowMs` of the engine clock.
  void tickCursor(uint64_t nowMs);

  int imageWidth() const { return imageWidth_; }
  int imageHeight() const { return imageHeight_; }
  const std::vector<uint32_t>& lastImage() const { return last_; }

 protected:
  // Shows lastImage() after `box` of it changed.
  virtual bool presentImage(const Rect& box) = 0;
  void setImageSize(int w, int h);
  // Shows the arrow (arrow set), no cursor (frame null) or one frame of the
  // loaded cursor, `index` among its frames.
  virtual void showCursorFrame(bool arrow, const HostCursorFrame* frame, int index) = 0;
  // The loaded cursor was replaced: frames made from the old one go.
  virtual void dropCursorFrames() {}
  bool lost_ = false;

 private:
  void applyCursor();
  HostCursor loaded_;
  uint32_t loadedHandle_ = 0, cursorShown_ = 0;
  int appliedFrame_ = -2;  // -2 nothing applied yet, -1 none or arrow
  bool appliedArrow_ = false;
  size_t step_ = 0;
  uint64_t stepStartMs_ = 0;
  bool stepStarted_ = false;
  int imageWidth_ = 0, imageHeight_ = 0;
  std::vector<uint32_t> last_;
};

