// SDL2 implementations of the host interfaces.
#pragma once
#include <SDL.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/host/host.h"

class SdlVideo final : public Video {
 public:
  // destroy() frees texture, renderer and window first. The frame cursors go while arrow_ still
  // exists, because dropCursorFrames() makes arrow_ the current cursor before freeing them; arrow_
  // therefore goes last.
  ~SdlVideo() override {
    destroy();
    dropCursorFrames();
    if (arrow_) SDL_FreeCursor(arrow_);
  }
  bool create(const std::string& titleUtf8, int width, int height) override;
  void destroy() override;
  bool exists() const override { return window_ != nullptr; }
  void setTitle(const std::string& titleUtf8) override;
  std::string title() const override;
  void show(bool visible) override;
  bool visible() const override;
  void setPosition(int x, int y) override;
  bool position(int* x, int* y) const override;
  void clientSize(int* width, int* height) const override;
  bool setFullScreen(bool on) override;
  bool fullScreen() const override;
  void restore() override;
  void warpMouse(int x, int y) override;
  void setVsync(bool on) override;
  bool vsync() const override { return vsync_; }
  bool resetPresenter() override;
  VideoGeometry geometry() const override;

  SDL_Window* window() const { return window_; }

 protected:
  bool presentImage(const Rect& box) override;
  void showCursorFrame(bool arrow, const HostCursorFrame* frame, int index) override;
  void dropCursorFrames() override;

 private:
  bool makeRenderer();
  // One SDL cursor per frame of the loaded cursor, made when first shown.
  std::vector<SDL_Cursor*> frameCursors_;
  // Made when the arrow is first shown and kept across cursor loads until the destructor.
  SDL_Cursor* arrow_ = nullptr;
  void dropRenderer();
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  // Belongs to renderer_, so dropRenderer() frees it first. Null makes presentImage() fail.
  SDL_Texture* texture_ = nullptr;
  // Remembered without a renderer too; makeRenderer() reads it for the next one.
  bool vsync_ = true;
};

class SdlEvents final : public EventSource {
 public:
  SdlEvents();
  bool poll(HostMsg* msg) override;
  void post(const HostMsg& msg) override;
  void flushKeys() override;

 private:
  void translate(const SDL_Event& e);
  // The event type post() uses, by which translate() recognises posted messages.
  uint32_t userType_;
  // Messages translated but not yet taken by poll(). One SDL event may add two, as a focus change
  // does, or none.
  std::deque<HostMsg> pending_;
};

class SdlMessageBoxes final : public MessageBoxHost {
 public:
  int show(const std::string& textUtf8, const std::string& captionUtf8, uint32_t type) override;
};
