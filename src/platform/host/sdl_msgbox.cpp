/*
 * Shows a Windows-style message box through SDL: the bits of type choose buttons, default and
 * icon, and the id of the pressed button comes back. The order of the button vector matters, since
 * the default is an index into it. HOSTunattendedAnswer() supplies the reply for a box closed
 * without a choice, and Escape is tied to the button with that id unless it is OK.
 */
#include <vector>

#include "platform/host/sdl_backend.h"
#include "shared/debuglog.h"

int SdlMessageBoxes::show(const std::string& textUtf8, const std::string& captionUtf8, uint32_t type) {
  std::vector<SDL_MessageBoxButtonData> buttons;
  auto add = [&](int id, const char* text) { buttons.push_back({0, id, text}); };
  switch (type & 0xF) {
    case MB_OKCANCEL: add(IDOK, "OK"); add(IDCANCEL, "Cancel"); break;
    case MB_ABORTRETRYIGNORE: add(IDABORT, "Abort"); add(IDRETRY, "Retry"); add(IDIGNORE, "Ignore"); break;
    case MB_YESNOCANCEL: add(IDYES, "Yes"); add(IDNO, "No"); add(IDCANCEL, "Cancel"); break;
    case MB_YESNO: add(IDYES, "Yes"); add(IDNO, "No"); break;
    case MB_RETRYCANCEL: add(IDRETRY, "Retry"); add(IDCANCEL, "Cancel"); break;
    default: add(IDOK, "OK"); break;
  }
  size_t def = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
  // MB_YESNO with MB_DEFBUTTON3 asks for index 2 of two buttons, so the first becomes the default.
  if (def >= buttons.size()) def = 0;
  buttons[def].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
  int cancel = HOSTunattendedAnswer(type);
  for (auto& b : buttons)
    if (b.buttonid == cancel && cancel != IDOK) b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;

  uint32_t flags = SDL_MESSAGEBOX_INFORMATION;
  switch (type & 0xF0) {
    case MB_ICONERROR: flags = SDL_MESSAGEBOX_ERROR; break;
    case MB_ICONWARNING: flags = SDL_MESSAGEBOX_WARNING; break;
    default: break;
  }
  SDL_Window* parent = nullptr;
  // The cast relies on HOSTvideo() being an SdlVideo. Without a window the box has no parent.
  if (HOSTvideo().exists()) parent = static_cast<SdlVideo&>(HOSTvideo()).window();
  SDL_MessageBoxData data{flags, parent, captionUtf8.c_str(), textUtf8.c_str(), static_cast<int>(buttons.size()),
                          buttons.data(), nullptr};
  int pressed = -1;
  // A box that could not be shown answers 0, as a failed box always has; one
  // closed without a button is cancelled.
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    SYSdebugLog(-1, 0, "MessageBox failed: %s", SDL_GetError());
    return 0;
  }
  if (pressed < 0) return cancel;
  return pressed;
}
