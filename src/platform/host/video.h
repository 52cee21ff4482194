// The engine's one window and its picture: created hidden with an 800 x 600
// client area, shown, moved, switched to desktop full screen (letterboxed at
// the logical size) and fed BGRA images. The screen image is written in
// place by the presentation and keeps the last presented picture for
// screenshots and tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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

  int imageWidth() const { return imageWidth_; }
  int imageHeight() const { return imageHeight_; }
  const std::vector<uint32_t>& lastImage() const { return last_; }

 protected:
  // Shows lastImage() after `box` of it changed.
  virtual bool presentImage(const Rect& box) = 0;
  void setImageSize(int w, int h);
  bool lost_ = false;

 private:
  int imageWidth_ = 0, imageHeight_ = 0;
  std::vector<uint32_t> last_;
};

