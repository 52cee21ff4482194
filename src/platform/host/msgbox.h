// Modal message boxes. Types and results use the engine's numbering: button
// sets 0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No,
// 5 Retry/Cancel; icons 0x10 error, 0x20 question, 0x30 warning, 0x40
// information; default button 0x100 second, 0x200 third. Results: 1 OK,
// 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No.
#pragma once
#include <cstdint>
#include <string>

enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };
enum : uint32_t {
  MB_OK = 0, MB_OKCANCEL = 1, MB_ABORTRETRYIGNORE = 2, MB_YESNOCANCEL = 3, MB_YESNO = 4, MB_RETRYCANCEL = 5,
  MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
  MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200,
};

class MessageBoxHost {
 public:
  virtual ~MessageBoxHost() = default;
  virtual int show(const std::string& textUtf8, const std::string& captionUtf8, uint32_t type) = 0;
};

// The answer a box gets when nobody can click it: Cancel where the set has
// it, else No, else OK, else Abort.
int HOSTunattendedAnswer(uint32_t type);

class Video;

// A modal box; text and caption in engine encoding; the result is the button
// number (1 OK, 2 Cancel, 4 Retry, 6 Yes, 7 No), 0 when no box could be shown.
// Off the main thread no box is shown and the unattended answer is returned.
int SYSmessageBox(Video* owner, const char* text, const char* caption, uint32_t type);
bool SYSisMainThread();
void SYSmarkMainThread();
