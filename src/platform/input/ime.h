// Input-method support: the wanted and known state of the input method,
// compositions captured into fixed buffers and sorted into segments, and the
// Shift-JIS text routines of the text-input fields.
#pragma once
#include <cstdint>

#include "platform/host/events.h"

class Video;
using WindowHandle = Video*;

// The wanted state, written by the scripts and the start-up: -1 keep, 0 off, 1 on.
struct ImeSettingsRec {
  int32_t wantEnable, wantOpen, wantAccept;
  int32_t maxCompLength;  // the longest composition in bytes
};
extern ImeSettingsRec ImeSettings;
// Set by a composition's messages; the frame runner then clears the input edges.
extern int32_t ImeEventFlag;
// Set with ImeEventFlag, each for its own consumer: the text-input fields'
// redraw and their one-frame key block. Only the fields clear them.
extern int32_t ImeFieldRedraw, ImeFieldRefresh;

inline constexpr int ImeBufferSize = 4096;
inline constexpr int ImeSegmentCount = 7;

struct ImeStateRec {
  WindowHandle imeWindow;
  void* inputContext;  // non-null while attached
  int32_t utf16;       // always 0: the engine works in Shift-JIS
  int32_t enabled, isOpen, accepting;
  // The composition or the input method's windows changed; IMEsync redraws.
  // Not the scene's RedrawRequest.
  int32_t redrawRequest;
  uint32_t forcedConversion, forcedSentence;
  int32_t syncGuard, busy;
  // Composition buffers with their lengths in bytes, each zero-terminated.
  char compStr[ImeBufferSize + 1];
  int32_t compStrLen;
  uint8_t compAttr[ImeBufferSize + 1];
  int32_t compAttrLen;
  uint8_t compClause[ImeBufferSize + 1];
  int32_t compClauseLen;
  char compReadStr[ImeBufferSize + 1];
  int32_t compReadStrLen;
  uint8_t compReadAttr[ImeBufferSize + 1];
  int32_t compReadAttrLen;
  uint8_t compReadClause[ImeBufferSize + 1];
  int32_t compReadClauseLen;
  char resultStr[ImeBufferSize + 1];
  int32_t resultStrLen;
  int32_t cursorPos;  // byte offset into compStr
  // Segments: 0 converted before the target clause, 1 target not converted,
  // 2 target converted, 3 input not converted, 4 converted after the target,
  // 5 errors and the rest, 6 fixed text.
  char compSegments[ImeSegmentCount][ImeBufferSize + 1];
  int32_t segmentLength[ImeSegmentCount];
  uint32_t segmentMask;  // bit s: segment s has text; bit 7: a result arrived
};
extern ImeStateRec ImeState;

// Character classes by byte: 0 control, 1 lead byte, 2 "%" and "\",
// 3 punctuation, 4 space and "_", 5 half-width katakana, 6 letters, 7 digits.
extern const uint8_t ImeCharClass[256];

int IMEattach(WindowHandle window);
int IMEdetach();
int IMEsync();
// Returns 1 when it handled the message (result in *result).
int IMEwndProc(HostMsg* msg, int64_t* result);

int IMEenable(int on);
int IMEisEnabled();
int IMEsetOpen(int on);
int IMEisOpen();
int IMEsetAccept(int on);
int IMEaccepts();
int IMEsetConversion(uint32_t conversion, uint32_t sentence);
void IMEgetConversion(uint32_t* conversion, uint32_t* sentence);
int IMEsetCompStr(int index, const char* comp, int compBytes, const char* read, int readBytes);
// The byte count of composition buffer `index` (a GCS_* flag), -1 without a
// context; a positive count is followed by a zero byte in `buffer`.
int IMEgetCompStr(uint32_t index, void* buffer, int size);
int IMEnotify(int action, int index, int value);
// lParam: GCS_* change flags; wParam: the host's text record.
int IMEonComposition(uint64_t wParam, int64_t lParam);
int IMEonNotify(uint64_t wParam, int64_t lParam);

// Text routines over zero-terminated Shift-JIS. Offsets are byte offsets.
int IMEcharNext(int* bytes, int* cells, const char* text, int offset);
int IMEcharPrev(int* bytes, int* cells, const char* text, int offset);
void IMEoffsetToCell(int* column, int* row, int* atEnd, int target, int width, const char* text, int limit);
void IMEcellToOffset(int* offset, int* atEnd, int limit, int width, const char* text, int column, int row);
// Each reads at most ImeFieldTextMax bytes of `in` and writes at most
// outSize - 1 bytes and a zero; returns the bytes written. The filter may
// work in place; the escapes may not.
inline constexpr int ImeFieldTextMax = 4094;
inline constexpr int ImeEscapedTextMax = 1023;
int IMEfilterText(char* out, const char* in, int outSize);
int IMEescapeInput(char* out, const char* in, int outSize);
int IMEescapeText(char* out, const char* in, int outSize);
