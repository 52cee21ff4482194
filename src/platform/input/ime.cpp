// Input-method support over the host's text input. The input method is
// enabled, open and accepting as the scripts want it; the host's text input
// runs exactly while all three hold. Compositions arrive as UTF-8 with a
// cursor and an optional target selection and are kept as Shift-JIS.
#include <cstring>
#include <string>

#include "shared/calllog.h"
#include "shared/environment.h"
#include "platform/display/display.h"
#include "shared/cp932.h"
#include "platform/host/input_devices.h"
#include "platform/host/input_msgs.h"
#include "platform/host/messages.h"
#include "platform/input/ime.h"
#include "platform/input/ime_internal.h"
#include "shared/sjis.h"

// The wanted state in ImeSettings is brought together with the host's text input, and compositions
// are stored for the engine to read. IMEwndProc is the way in for messages: it runs IMEsync, which
// moves enabled, open and accepting towards the wanted values, and passes composition messages to
// IMEonComposition. There the text is converted, copied into ImeState and, while still being
// composed, split into segments. State changes end in applyTextInput, which alone switches the
// host. IMEattach has to come first, since without a window or context the state routines refuse.
ImeSettingsRec ImeSettings = {-1, -1, -1, 32};
int32_t ImeEventFlag;
int32_t ImeFieldRedraw, ImeFieldRefresh;
ImeStateRec ImeState;

namespace {

// A change of the composition or of the input method's windows: every
// consumer gets its own request.
void requestRedraw() {
  ImeState.redrawRequest = 1;
  ImeEventFlag = 1;
  ImeFieldRedraw = ImeFieldRefresh = 1;
}

// The input method as the system would hold it: what the state routines set
// and the queries read back.
struct System {
  bool enabled = true;
  bool open = false;
};
System sys;
// Only its address is used, as a non-null context pointer while a window is attached.
char contextToken;
// While set, applyTextInput does nothing, so the steps of IMEsync do not switch the host's text
// input on and off in between.
bool inSync;

void applyTextInput();

void clearComposition() {
  ImeStateRec& s = ImeState;
  // The segment lengths and mask must go back to 0 here, because IMEsplitSegments appends to what
  // is there.
  s.segmentMask = 0;
  for (int i = 0; i < ImeSegmentCount; ++i) {
    s.compSegments[i][0] = 0;
    s.segmentLength[i] = 0;
  }
  s.resultStr[0] = 0;
  s.compStr[0] = s.compReadStr[0] = 0;
  s.compAttr[0] = s.compClause[0] = s.compReadAttr[0] = s.compReadClause[0] = 0;
  s.resultStrLen = s.compStrLen = s.compAttrLen = s.compClauseLen = 0;
  s.compReadStrLen = s.compReadAttrLen = s.compReadClauseLen = 0;
  s.cursorPos = 0;
}

void applyTextInput() {
  if (inSync) return;
  const bool on = ImeState.inputContext && ImeState.enabled && ImeState.isOpen && ImeState.accepting;
  // The host is called only on a real change; a call with the state already right also leaves the
  // composition alone.
  if (on == HOSTtextInputOn()) return;
  HOSTsetTextInput(on);
  // The input method drops a composition in progress when input stops.
  if (!on && ImeState.compStrLen > 0) {
    clearComposition();
    requestRedraw();
  }
}

// A wanted 0 refuses switching on and a wanted 1 refuses switching off; -1 refuses neither.
bool refused(int on, int32_t want) { return (on && want == 0) || (!on && want == 1); }

// Opens or closes without the refusal test of IMEsetOpen, and lets IMEisOpen carry the result into
// ImeState.
void setOpenRaw(int on) {
  sys.open = on != 0;
  IMEisOpen();
}

// A text event in Shift-JIS: one attribute per byte and the cursor as a byte
// offset. Characters CP932 cannot hold and invalid UTF-8 are dropped; at
// most `limit` bytes of whole characters are kept.
struct Converted {
  std::string text;
  std::string attr;
  int cursor = 0;
};

int utf8Length(const std::string& s, size_t i) {
  const uint8_t b = static_cast<uint8_t>(s[i]);
  // The lead byte gives the length; continuation bytes, 0xC0, 0xC1 and values above 0xF4 cannot
  // start a character and give -1, as does a character cut off by the end of the text.
  int n = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (n == 0 || i + static_cast<size_t>(n) > s.size()) return -1;
  for (int k = 1; k < n; ++k)
    if ((static_cast<uint8_t>(s[i + static_cast<size_t>(k)]) & 0xC0) != 0x80) return -1;
  return n;
}

Converted convert(const HostTextEvent& ev, int limit) {
  Converted c;
  const bool marked = !ev.result && ev.selLength > 0;
  // The cursor and selection count characters, not bytes. The sum is made in 64 bits so that it
  // cannot overflow.
  const int64_t selEnd = static_cast<int64_t>(ev.cursor) + ev.selLength;
  int index = 0;
  bool cursorSet = false;
  std::string one;
  for (size_t i = 0; i < ev.utf8.size(); ++index) {
    if (index == ev.cursor) {
      // The byte length so far is the cursor's offset: after one two-byte character, cursor 1
      // becomes 2.
      c.cursor = static_cast<int>(c.text.size());
      cursorSet = true;
    }
    const int n = utf8Length(ev.utf8, i);
    if (n < 0) {
      // Only the bad byte is skipped, so reading picks up at the next valid character. It still
      // adds one to index.
      ++i;
      continue;
    }
    const std::string_view ch(ev.utf8.data() + i, static_cast<size_t>(n));
    i += static_cast<size_t>(n);
    if (ch[0] == 0 || !HOSTutf8ToCp932(ch, &one) || one.empty() || one.find('\0') != std::string::npos) continue;
    if (static_cast<int>(c.text.size() + one.size()) > limit) break;  // the over-length cut: whole characters
    // Without a selection the attribute is 0; with one it is 1 inside and 2 outside. Three
    // two-byte characters with cursor 1 and a selection of 1 give 2 2 1 1 2 2.
    const char a = !marked ? 0 : (index >= ev.cursor && index < selEnd) ? 1 : 2;
    c.text += one;
    c.attr.append(one.size(), a);
  }
  // A cursor at the end of the text, or beyond the length cut, was not met in the loop and goes to
  // the end of what was kept.
  if (!cursorSet) c.cursor = static_cast<int>(c.text.size());
  if (c.cursor > static_cast<int>(c.text.size())) c.cursor = static_cast<int>(c.text.size());
  return c;
}

struct Step {
  int8_t seg, next;  // next -1: the state stays
};

// By state s and attribute a: the character's segment and the next state.
constexpr Step kSegmentTable[6][6] = {
    {{3, 4}, {2, 3}, {0, 1}, {1, 2}, {5, -1}, {6, -1}},
    {{3, 4}, {2, 3}, {0, -1}, {1, 2}, {5, -1}, {6, -1}},
    {{3, 4}, {5, -1}, {4, 5}, {1, -1}, {5, -1}, {6, -1}},
    {{3, 4}, {2, -1}, {4, 5}, {5, -1}, {5, -1}, {6, -1}},
    {{3, -1}, {5, -1}, {5, -1}, {5, -1}, {5, -1}, {6, -1}},
    {{5, -1}, {5, -1}, {4, -1}, {5, -1}, {5, -1}, {6, -1}},
};

}  // namespace

// Walks the text by whole characters and lets the table choose a segment for each. Three
// characters with attributes 2, 1, 2 start in state 0: the first goes to segment 0 (state 1), the
// second to segment 2 (state 3), the third to segment 4 (state 5). Plain text with attribute 0
// throughout ends up in segment 3.
void IMEsplitSegments() {
  ImeStateRec& s = ImeState;
  int state = 0;
  for (int p = 0; p < s.compStrLen;) {
    // A lead byte with nothing after it is taken as one byte, so the copy does not run past the
    // text.
    const int n = SJISisLead(static_cast<uint8_t>(s.compStr[p])) && p + 1 < s.compStrLen ? 2 : 1;
    int a = p < s.compAttrLen ? s.compAttr[p] : 0;
    // The table has six columns, so larger attributes share the last one.
    if (a > 5) a = 5;
    const Step st = kSegmentTable[state][a];
    char* seg = s.compSegments[st.seg];
    int32_t& len = s.segmentLength[st.seg];
    std::memcpy(seg + len, s.compStr + p, static_cast<size_t>(n));
    len += n;
    seg[len] = 0;
    s.segmentMask |= 1u << st.seg;
    if (st.next >= 0) state = st.next;
    p += n;
  }
}

namespace {

// The composition buffers are filled without a further length test, so this range of 0 to
// ImeBufferSize is what bounds the copies.
int limitBytes() {
  const int32_t m = ImeSettings.maxCompLength;
  return m < 0 ? 0 : m > ImeBufferSize ? ImeBufferSize : m;
}

}  // namespace

int IMEattach(WindowHandle window) {
  CALLrecord("IMEattach");
  ImeState.imeWindow = nullptr;
  ImeState.inputContext = nullptr;
  // The input method starts out enabled but closed, whatever an earlier window left behind.
  sys = System{};
  ImeState.enabled = ImeState.isOpen = ImeState.accepting = 0;
  ImeState.imeWindow = window;
  ImeState.inputContext = window ? &contextToken : nullptr;
  ImeState.utf16 = 0;  // UnicodeMode is 0 here: the engine works in Shift-JIS
  // Accepting was just cleared, so a text input still running for an earlier window is stopped
  // here.
  applyTextInput();
  return 1;
}

int IMEdetach() {
  CALLrecord("IMEdetach");
  ImeState.imeWindow = nullptr;
  ImeState.inputContext = nullptr;
  // With the context gone the host's text input is switched off, and a composition in progress is
  // dropped.
  applyTextInput();
  return 1;
}

// More than a query: it refreshes ImeState from sys. Being disabled also clears open and accepting
// there, while sys.open keeps its value for the next IMEisOpen.
int IMEisEnabled() {
  if (!ImeState.imeWindow) return 0;
  ImeState.enabled = sys.enabled ? 1 : 0;
  if (!ImeState.enabled) ImeState.isOpen = ImeState.accepting = 0;
  return ImeState.enabled;
}

// Returns the state before the call, so 0 can mean either that it was disabled or that the call
// was refused.
int IMEenable(int on) {
  if (!ImeState.imeWindow || refused(on, ImeSettings.wantEnable)) return 0;
  const int previous = sys.enabled ? 1 : 0;
  sys.enabled = on != 0;
  IMEisEnabled();
  applyTextInput();
  return previous;
}

int IMEisOpen() {
  if (!ImeState.inputContext) return 0;
  ImeState.isOpen = sys.open ? 1 : 0;
  // A closed input method cannot accept, so accepting has to be set again after reopening.
  if (!ImeState.isOpen) ImeState.accepting = 0;
  return ImeState.isOpen;
}

int IMEsetOpen(int on) {
  if (!ImeState.inputContext || refused(on, ImeSettings.wantOpen)) return 0;
  setOpenRaw(on);
  applyTextInput();
  return 1;
}

int IMEsetAccept(int on) {
  if (!ImeState.imeWindow || refused(on, ImeSettings.wantAccept)) return 0;
  ImeState.accepting = on;
  applyTextInput();
  return 1;
}

int IMEaccepts() { return ImeState.imeWindow ? ImeState.accepting : 0; }

// Conversion and sentence modes cannot be read or set through the host.
int IMEsetConversion(uint32_t, uint32_t) { return 0; }

void IMEgetConversion(uint32_t* conversion, uint32_t* sentence) {
  if (conversion) *conversion = 0;
  if (sentence) *sentence = 0;
}

int IMEsetCompStr(int, const char*, int, const char*, int) { return 0; }
int IMEnotify(int, int, int) { return 0; }

int IMEgetCompStr(uint32_t index, void* buffer, int size) {
  if (!ImeState.inputContext) return -1;
  const ImeStateRec& s = ImeState;
  const void* from = nullptr;
  int count = 0;
  switch (index) {
    case GCS_COMPSTR: from = s.compStr; count = s.compStrLen; break;
    case GCS_COMPATTR: from = s.compAttr; count = s.compAttrLen; break;
    case GCS_COMPCLAUSE: from = s.compClause; count = s.compClauseLen; break;
    case GCS_COMPREADSTR: from = s.compReadStr; count = s.compReadStrLen; break;
    case GCS_COMPREADATTR: from = s.compReadAttr; count = s.compReadAttrLen; break;
    case GCS_COMPREADCLAUSE: from = s.compReadClause; count = s.compReadClauseLen; break;
    case GCS_RESULTSTR: from = s.resultStr; count = s.resultStrLen; break;
    case GCS_CURSORPOS: return s.cursorPos;
    default: return 0;
  }
  // Without a buffer the length comes back, not counting the terminator, so a caller can ask first
  // and then allocate one byte more.
  if (!buffer || size <= 0) return count;
  // One byte is kept for the terminator: 5 stored bytes and a size of 4 copy 3 and return 3. The
  // cut is by bytes and may split a two-byte character.
  const int n = count < size - 1 ? count : size - 1;
  std::memcpy(buffer, from, static_cast<size_t>(n));
  static_cast<char*>(buffer)[n] = 0;
  return n;
}

int IMEsync() {
  CALLrecord("IMEsync");
  const ImeSettingsRec& w = ImeSettings;
  inSync = true;
  // Enabled, open and accepting are settled in this order because disabling or closing clears the
  // states after it. A wanted value of -1 leaves its state as it is.
  if (w.wantEnable == 1 && !IMEisEnabled()) IMEenable(1);
  else if (w.wantEnable == 0 && IMEisEnabled()) IMEenable(0);
  if (w.wantOpen == 1 && !IMEisOpen()) IMEsetOpen(1);
  else if (w.wantOpen == 0 && IMEisOpen()) IMEsetOpen(0);
  if (w.wantAccept == 1 && !IMEaccepts()) {
    if (ImeState.inputContext && !IMEisOpen()) setOpenRaw(1);  // accepting opens the input method
    IMEsetAccept(1);
  } else if (w.wantAccept == 0 && IMEaccepts()) {
    IMEsetAccept(0);
  }
  inSync = false;
  // The host sees the final state only, in at most one switch.
  applyTextInput();

  uint32_t conversion = 0, sentence = 0;
  IMEgetConversion(&conversion, &sentence);
  const uint32_t c0 = conversion, s0 = sentence;
  // The rows are tried in order and a later match overwrites an earlier one: forcedConversion 0x3
  // matches 0x2 (giving 3) and then 0x1, so the result is 0. The sentence table works the same
  // way.
  if (const uint32_t f = ImeState.forcedConversion) {
    static constexpr uint32_t kBits[8][2] = {{0x4000, 25}, {0x2000, 27}, {0x400, 9}, {0x200, 11},
                                             {0x100, 8},   {0x20, 19},   {0x2, 3},   {0x1, 0}};
    for (const auto& b : kBits)
      if (f & b[0]) conversion = b[1];
  }
  if (const uint32_t f = ImeState.forcedSentence) {
    static constexpr uint32_t kBits[5][2] = {{0x10, 8}, {0x8, 1}, {0x4, 16}, {0x2, 4}, {0x1, 0}};
    for (const auto& b : kBits)
      if (f & b[0]) sentence = b[1];
  }
  if (conversion != c0 || sentence != s0) IMEsetConversion(conversion, sentence);

  // The request is kept while nothing accepts input, and is answered by the first sync that finds
  // accepting set.
  if (ImeState.redrawRequest && IMEaccepts()) {
    SYSpresent(nullptr);
    ImeState.redrawRequest = 0;
  }
  return 1;
}

int IMEonNotify(uint64_t wParam, int64_t) {
  switch (wParam) {
    case 1:   // IMN_CLOSESTATUSWINDOW
    case 2:   // IMN_OPENSTATUSWINDOW
    case 3:   // IMN_CHANGECANDIDATE
    case 4:   // IMN_CLOSECANDIDATE
    case 5:   // IMN_OPENCANDIDATE
    case 13:  // IMN_GUIDELINE
      requestRedraw();
      return 1;
    default: return 0;
  }
}

int IMEonComposition(uint64_t wParam, int64_t lParam) {
  HostTextEvent ev;
  // The text is taken from the host before the busy test, so an event that is then ignored does
  // not stay waiting there.
  const bool have = wParam != 0 && HOSTtakeText(wParam, &ev);
  if (ImeState.busy) return 0;
  ImeStateRec& s = ImeState;
  // A message replaces the whole stored composition and result, so an event without text leaves
  // them empty.
  clearComposition();
  if (lParam & (GCS_COMPSTR | GCS_COMPATTR)) {
    if (have && !ev.result) {
      const Converted c = convert(ev, limitBytes());
      std::memcpy(s.compStr, c.text.data(), c.text.size());
      std::memcpy(s.compAttr, c.attr.data(), c.attr.size());
      s.compStrLen = s.compAttrLen = static_cast<int32_t>(c.text.size());
      s.compStr[s.compStrLen] = 0;
      s.compAttr[s.compAttrLen] = 0;
      s.cursorPos = c.cursor;
    }
    IMEsplitSegments();
  }
  if (lParam & GCS_RESULTSTR) {
    if (have && ev.result) {
      const Converted c = convert(ev, limitBytes());
      std::memcpy(s.resultStr, c.text.data(), c.text.size());
      s.resultStrLen = static_cast<int32_t>(c.text.size());
      s.resultStr[s.resultStrLen] = 0;
    }
    // Bit 7 marks a result; the segment table uses bits 0 to 6 only.
    s.segmentMask |= 0x80;
  }
  // An lParam of 0 reports that the composition is gone, which needs a redraw although no segment
  // is left.
  if (s.segmentMask != 0 || lParam == 0) requestRedraw();
  return 0;
}

int IMEwndProc(HostMsg* msg, int64_t* result) {
  CALLrecord("IMEwndProc(0x%X)", msg->message);
  if (!ImeState.imeWindow || !ImeState.inputContext) return 0;
  // The guard keeps a message handled during IMEsync from starting a second sync inside the first.
  if (!ImeState.syncGuard) {
    ImeState.syncGuard = 1;
    IMEsync();
    ImeState.syncGuard = 0;
  }
  switch (msg->message) {
    case WM_IME_COMPOSITION:
    case WM_IME_COMPOSITIONFULL:
      // While the program does not accept input no composition reaches it.
      if (ImeState.accepting) {
        IMEonComposition(msg->wParam, msg->lParam);
      } else if (msg->wParam) {
        // The event is still taken from the host and thrown away, so its text does not pile up or
        // appear later.
        HostTextEvent dropped;
        HOSTtakeText(msg->wParam, &dropped);
      }
      break;
    case WM_IME_NOTIFY:
      if (IMEonNotify(msg->wParam, msg->lParam)) {
        *result = 0;
        return 1;
      }
      break;
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_CONTROL:
    case WM_IME_SELECT:
    case WM_IME_CHAR:
    case WM_IME_KEYDOWN:
    case WM_IME_KEYUP: break;
    case WM_IME_SETCONTEXT:
      // Clears the low four bits and those from bit 30 up, then returns 0 so that the message goes
      // on with the changed lParam.
      if (!ImeState.accepting) msg->lParam &= 0x3FFFFFF0;
      return 0;
    default: return 0;
  }
  // While accepting, the message is passed on for further handling; otherwise it ends here with a
  // result of 0.
  if (ImeState.accepting) return 0;
  *result = 0;
  return 1;
}
