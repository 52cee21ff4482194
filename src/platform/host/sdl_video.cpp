/*
 * Owns one SDL window with a renderer and a streaming texture, and shows the picture kept by
 * Video. create() makes the window, sizes the image and then builds renderer and texture;
 * presentImage() uploads the changed box and draws the whole texture. After a failed presentation
 * Video stays lost until resetPresenter() rebuilds both on the same window. Cursors live apart
 * from this: they are built when first shown and survive destroy().
 */
#include "platform/host/sdl_backend.h"

bool SdlVideo::create(const std::string& titleUtf8, int width, int height) {
  destroy();
  window_ = SDL_CreateWindow(titleUtf8.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                             SDL_WINDOW_HIDDEN);
  if (!window_) return false;
  // Comes before makeRenderer(), which takes the logical size and the texture size from the image.
  setImageSize(width, height);
  if (!makeRenderer()) {
    destroy();
    return false;
  }
  return true;
}

bool SdlVideo::makeRenderer() {
  uint32_t flags = vsync_ ? SDL_RENDERER_PRESENTVSYNC : 0;
  renderer_ = SDL_CreateRenderer(window_, -1, flags);
  // When the first choice fails, the software renderer is tried without asking for vsync.
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) return false;
  // SDL then scales the picture to the window with its proportions kept, leaving bars where they
  // differ.
  SDL_RenderSetLogicalSize(renderer_, imageWidth(), imageHeight());
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, imageWidth(),
                               imageHeight());
  if (!texture_) return false;
  // Alpha bytes carry no meaning on screen (24-bit pictures leave them 0).
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  return true;
}

void SdlVideo::dropRenderer() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
}

bool SdlVideo::resetPresenter() {
  if (!window_) return false;
  dropRenderer();
  lost_ = false;
  if (makeRenderer()) return true;
  // A renderer may exist although its texture failed, so the half-made pair is removed before the
  // state returns to lost.
  dropRenderer();
  lost_ = true;
  return false;
}

void SdlVideo::destroy() {
  dropRenderer();
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

void SdlVideo::setTitle(const std::string& titleUtf8) {
  if (window_) SDL_SetWindowTitle(window_, titleUtf8.c_str());
}

std::string SdlVideo::title() const { return window_ ? SDL_GetWindowTitle(window_) : ""; }

void SdlVideo::show(bool visible) {
  if (!window_) return;
  if (visible) SDL_ShowWindow(window_); else SDL_HideWindow(window_);
}

bool SdlVideo::visible() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN); }

void SdlVideo::setPosition(int x, int y) {
  if (window_) SDL_SetWindowPosition(window_, x, y);
}

bool SdlVideo::position(int* x, int* y) const {
  if (!window_) return false;
  SDL_GetWindowPosition(window_, x, y);
  return true;
}

void SdlVideo::clientSize(int* width, int* height) const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  if (width) *width = w;
  if (height) *height = h;
}

bool SdlVideo::setFullScreen(bool on) {
  if (!window_) return false;
  return SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

bool SdlVideo::fullScreen() const {
  // The desktop full-screen flag consists of two bits, so the masked value is compared with the
  // whole flag; a nonzero test would also accept exclusive full screen.
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void SdlVideo::restore() {
  if (window_) SDL_RestoreWindow(window_);
}

void SdlVideo::warpMouse(int x, int y) {
  if (window_) SDL_WarpMouseInWindow(window_, x, y);
}

void SdlVideo::setVsync(bool on) {
  if (on == vsync_) return;
  vsync_ = on;
  if (renderer_) SDL_RenderSetVSync(renderer_, on ? 1 : 0);
}

VideoGeometry SdlVideo::geometry() const {
  VideoGeometry g;
  int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  if (display < 0) display = 0;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(display, &mode) == 0) {
    g.screenWidth = mode.w;
    g.screenHeight = mode.h;
    g.depth = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    // A format such as XRGB has 24 used bits in 4 bytes and counts as depth 32.
    if (g.depth < 32 && SDL_BYTESPERPIXEL(mode.format) == 4) g.depth = 32;
  }
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(display, &usable) == 0) {
    // SDL gives a size, Rect holds edges: y 40 and h 1040 become top 40 and bottom 1080.
    g.workArea = {usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
  } else {
    g.workArea = {0, 0, g.screenWidth, g.screenHeight};
  }
  if (window_) SDL_GetWindowBordersSize(window_, &g.borderTop, &g.borderLeft, &g.borderBottom, &g.borderRight);
  return g;
}

bool SdlVideo::presentImage(const Rect& box) {
  if (!texture_) return false;
  SDL_Rect r{box.left, box.top, box.right - box.left, box.bottom - box.top};
  // Start of the box within the full image: with width 800, left 10 and top 2 it is pixel 2 * 800
  // + 10 = 1610. The pitch passed below remains that of a full row.
  const uint32_t* first = lastImage().data() + static_cast<size_t>(box.top) * static_cast<size_t>(imageWidth()) +
                          static_cast<size_t>(box.left);
  if (SDL_UpdateTexture(texture_, &r, first, imageWidth() * 4) != 0) return false;
  if (SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255) != 0 || SDL_RenderClear(renderer_) != 0) return false;
  // The whole texture is drawn because the back buffer is undefined after a present. Pixels
  // outside the box come from earlier uploads, so a new texture needs a full box first.
  if (SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0) return false;
  SDL_RenderPresent(renderer_);
  return true;
}

void SdlVideo::showCursorFrame(bool arrow, const HostCursorFrame* frame, int index) {
  SDL_Cursor* c = nullptr;
  if (arrow) {
    if (!arrow_) arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    c = arrow_;
  } else if (frame && index >= 0) {
    // Grown before the reference is taken, since resizing may move the elements.
    if (frameCursors_.size() <= static_cast<size_t>(index)) frameCursors_.resize(static_cast<size_t>(index) + 1);
    SDL_Cursor*& made = frameCursors_[static_cast<size_t>(index)];
    if (!made && frame->width > 0 && frame->height > 0) {
      // The surface borrows the frame's pixels and the cursor gets its own copy, so the surface
      // can be freed at once.
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(frame->pixels.data()), frame->width,
                                                          frame->height, 32, frame->width * 4,
                                                          SDL_PIXELFORMAT_ARGB8888);
      if (s) {
        made = SDL_CreateColorCursor(s, frame->hotX, frame->hotY);
        SDL_FreeSurface(s);
      }
    }
    c = made;
  }
  if (!c) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  SDL_SetCursor(c);
  SDL_ShowCursor(SDL_ENABLE);
}

void SdlVideo::dropCursorFrames() {
  // The current cursor may be among them: the default one takes its place.
  if (!frameCursors_.empty()) SDL_SetCursor(arrow_ ? arrow_ : SDL_GetDefaultCursor());
  for (SDL_Cursor* c : frameCursors_)
    if (c) SDL_FreeCursor(c);
  // Emptied so that frame 0 of the next cursor is made from its own pixels.
  frameCursors_.clear();
}
