// Headless backend: no display, no window system. The window is a record,
// presented images land in lastImage(), events come from a queue that the
// engine and tests fill, and message boxes answer from a queue.
#include <algorithm>
#include <deque>

#include "platform/host/headless.h"
#include "platform/host/input_devices.h"
#include "platform/host/messages.h"

// A refused creation leaves the record as it was. A successful one starts hidden and windowed but
// keeps the last position.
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

// There is no window scaling here, so the client area is exactly the image.
void HeadlessVideo::clientSize(int* width, int* height) const {
  if (width) *width = imageWidth();
  if (height) *height = imageHeight();
}

bool HeadlessVideo::setFullScreen(bool on) {
  full_ = on;
  return true;
}

void HeadlessVideo::showCursorFrame(bool arrow, const HostCursorFrame* frame, int index) {
  if (arrow) {
    cursorChanges_.push_back("arrow");
  } else if (!frame) {
    cursorChanges_.push_back("none");
  } else {
    cursorChanges_.push_back("frame " + std::to_string(index) + " " + std::to_string(frame->width) + "x" +
                             std::to_string(frame->height) + " hot " + std::to_string(frame->hotX) + "," +
                             std::to_string(frame->hotY));
  }
}

// Script entries are looked at only when both queues are empty, which puts them behind posted
// messages. The loop goes on until something is delivered, because a text event may translate to
// no message at all.
bool HeadlessEvents::poll(HostMsg* msg) {
  if (translated_.empty() && queue_.empty()) {
    const int64_t now = frameSource_ ? frameSource_() : INT64_MAX;
    while (translated_.empty() && !scripted_.empty() && scripted_.front().frame <= now) {
      Scripted s = std::move(scripted_.front());
      scripted_.pop_front();
      deliver(s);
    }
  }
  // Messages still left from a script event go out before those posted meanwhile.
  std::deque<HostMsg>& from = !translated_.empty() ? translated_ : queue_;
  if (from.empty()) return false;
  *msg = from.front();
  from.pop_front();
  return true;
}

void HeadlessEvents::script(int64_t frame, const HostMsg& msg) {
  Scripted s{frame, false, msg, {}};
  // upper_bound inserts behind entries of the same frame, so equal frames keep their call order: a
  // new 5 in 5, 5, 9 goes before the 9. poll relies on this order, as it looks at the front alone.
  auto at = std::upper_bound(scripted_.begin(), scripted_.end(), frame,
                             [](int64_t f, const Scripted& e) { return f < e.frame; });
  scripted_.insert(at, std::move(s));
}

void HeadlessEvents::scriptText(int64_t frame, const HostTextEvent& ev) {
  Scripted s{frame, true, {}, ev};
  auto at = std::upper_bound(scripted_.begin(), scripted_.end(), frame,
                             [](int64_t f, const Scripted& e) { return f < e.frame; });
  scripted_.insert(at, std::move(s));
}

void HeadlessEvents::deliver(const Scripted& s) {
  if (s.text) {
    // As the SDL backend: nothing arrives while text input is off.
    if (HOSTtextInputOn()) HOSTtranslateText(s.ev, &translated_);
    return;
  }
  std::vector<HostJoystick>& joys = HOSTheadlessJoysticks();
  const HostMsg& m = s.msg;
  // The low half of wParam is the device and the high half the axis or button: 0x0000000200000001
  // means device 1, axis or button 2.
  const int32_t id = static_cast<int32_t>(m.wParam & 0xFFFFFFFFu);
  auto find = [&](int32_t want) {
    return std::find_if(joys.begin(), joys.end(), [want](const HostJoystick& j) { return j.id == want; });
  };
  switch (m.message) {
    case WM_JOY_DEVICE:
      // Here wParam tells attach from remove and the device is in lParam. Removing an unknown
      // device changes nothing, yet the message is still delivered.
      if (m.wParam) {
        HostJoystick j;
        j.id = static_cast<int32_t>(m.lParam);
        joys.push_back(j);
      } else if (auto it = find(static_cast<int32_t>(m.lParam)); it != joys.end()) {
        joys.erase(it);
      }
      break;
    case WM_JOY_AXIS:
      if (auto it = find(id); it != joys.end()) {
        const unsigned axis = static_cast<unsigned>(m.wParam >> 32);
        // An axis past 3 leaves the state alone, but its message goes through. Values are clamped,
        // so 40000 is stored as 32767 while the message keeps 40000.
        if (axis < 4) it->axis[axis] = static_cast<int16_t>(std::clamp<int64_t>(m.lParam, -32768, 32767));
      } else {
        return;  // no such device: no event
      }
      break;
    case WM_JOY_BUTTON:
      if (auto it = find(id); it != joys.end()) {
        const unsigned b = static_cast<unsigned>(m.wParam >> 32);
        if (b < 16) {
          if (m.lParam) it->buttons |= static_cast<uint16_t>(1u << b);
          else it->buttons &= static_cast<uint16_t>(~(1u << b));
        }
      } else {
        return;
      }
      break;
    default: break;
  }
  // The joystick state is updated before the message is queued, so a reader reacting to it finds
  // the new state.
  translated_.push_back(m);
}

int HeadlessMessageBoxes::show(const std::string& text, const std::string& caption, uint32_t type) {
  // The unattended answer holds only when no answer is queued. A queued one is returned as it
  // stands, without a check against type.
  int answer = HOSTunattendedAnswer(type);
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  shown_.push_back({text, caption, type, answer});
  return answer;
}
