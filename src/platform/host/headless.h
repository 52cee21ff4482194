// Headless implementations of the host interfaces.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/input_msgs.h"

class HeadlessVideo final : public Video {
 public:
  bool create(const std::string& titleUtf8, int width, int height) override;
  void destroy() override;
  bool exists() const override { return exists_; }
  void setTitle(const std::string& titleUtf8) override { title_ = titleUtf8; }
  std::string title() const override { return title_; }
  void show(bool visible) override { visible_ = visible; }
  bool visible() const override { return visible_; }
  void setPosition(int x, int y) override { x_ = x; y_ = y; }
  bool position(int* x, int* y) const override;
  void clientSize(int* width, int* height) const override;
  bool setFullScreen(bool on) override;
  bool fullScreen() const override { return full_; }
  void restore() override {}
  void warpMouse(int x, int y) override {
    if (refuseWarp_) return;
    mouseX_ = x;
    mouseY_ = y;
  }
  void setVsync(bool on) override { vsync_ = on; }
  bool vsync() const override { return vsync_; }
  bool resetPresenter() override {
    ++presenterResets_;
    lost_ = false;
    return !failPresenter_;
  }
  VideoGeometry geometry() const override { return geometry_; }

  // Test access.
  bool failCreate_ = false;
  VideoGeometry geometry_;
  int mouseX_ = -1, mouseY_ = -1;
  bool refuseWarp_ = false;  // the window system keeps the pointer where it is
  bool vsync_ = true;
  int presentCount_ = 0;
  Rect lastBox_{};
  int presenterResets_ = 0;
  bool failPresent_ = false;    // the next presentations fail
  bool failPresenter_ = false;  // making the presenter fails
  // Every cursor change: "none", "arrow" or "frame I WxH hot X,Y".
  std::vector<std::string> cursorChanges_;

 protected:
  void showCursorFrame(bool arrow, const HostCursorFrame* frame, int index) override;
  bool presentImage(const Rect& box) override {
    if (failPresent_) return false;
    ++presentCount_;
    lastBox_ = box;
    return true;
  }

 private:
  bool exists_ = false, visible_ = false, full_ = false;
  std::string title_;
  int x_ = 0, y_ = 0;
};

class HeadlessEvents final : public EventSource {
 public:
  bool poll(HostMsg* msg) override;
  void post(const HostMsg& msg) override { queue_.push_back(msg); }
  void flushKeys() override {}
  std::deque<HostMsg>& queue() { return queue_; }

  // Scripted input: each event is delivered, behind the queue, by the first
  // poll at which the frame source has reached its frame (without a source,
  // at once). Joystick attach, remove, axis and button messages also change
  // HOSTheadlessJoysticks() as they are delivered; text events take the
  // input-method translation of the SDL backend.
  void script(int64_t frame, const HostMsg& msg);
  void scriptText(int64_t frame, const HostTextEvent& ev);
  void setFrameSource(std::function<int64_t()> source) { frameSource_ = std::move(source); }
  void clearScript() { scripted_.clear(); translated_.clear(); }

 private:
  struct Scripted {
    int64_t frame;
    bool text;
    HostMsg msg;
    HostTextEvent ev;
  };
  void deliver(const Scripted& s);
  std::deque<HostMsg> queue_;
  std::deque<Scripted> scripted_;
  std::deque<HostMsg> translated_;
  std::function<int64_t()> frameSource_;
};

class HeadlessMessageBoxes final : public MessageBoxHost {
 public:
  HeadlessMessageBoxes(std::deque<int>& answers, std::deque<HeadlessBox>& shown) : answers_(answers), shown_(shown) {}
  int show(const std::string& textUtf8, const std::string& captionUtf8, uint32_t type) override;

 private:
  std::deque<int>& answers_;
  std::deque<HeadlessBox>& shown_;
};
