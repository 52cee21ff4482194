/*
 * Runs the script's message history screen: it keeps the entries and the parts around them, places
 * the parts and turns mouse and key input into a result. Control comes in through EXEHistoryCtrl,
 * where a script describes parts, adds entries, lays out, shows and then asks update what the
 * player did. The scroll position, total and visible range live in registers 181, 180 and 182 to
 * 183, shared with the script; update itself moves only 181. BacklogPartState remembers what was
 * last laid out, so spans and looks are redone only on a change.
 */
#include "scene/text/backlog.h"

#include <cstring>

#include "platform/display/display.h"
#include "platform/input/input.h"
#include "platform/sound/dsl.h"
#include "scene/cells/cell_tiles.h"
#include "scene/cells/hit_test.h"
#include "scene/scene_hooks.h"
#include "scene/text/message_window.h"
#include "scene/text/speakers.h"
#include "script/vm/vm.h"
#include "shared/registers.h"
#include "shared/sjis.h"

// Of an entry's values, the code here uses 0 and 1 as voice slot and character and 4 to 7 as the
// rectangle x, y, width and height; the others are only stored and handed back by operation 10.
BacklogEntryRec BacklogEntry[BacklogEntryMax];
int32_t BacklogCount;
int32_t BacklogPart[BacklogPartCount][16];
BacklogPartStateRec BacklogPartState;
int32_t BacklogEntryState[BacklogEntryMax];

namespace {

enum Part { Thumb = 0, Range = 1, Close = 2, Voice = 3, Up = 4, Down = 5, Highlight = 6 };
// Bits of the Flags word: 0 takes part in layOut, 4 is shown and hidden with the screen, 5 gets
// its look at layout, 8 can be hovered, 9 is tested with the Test surface and tile, 10 is tested
// by CELLhitTest, 11 is tested at its source position, 12 blocks voice and entry clicks while
// hovered, 13 lets the voice part react without hover.
enum Word { Flags = 0, CellWord = 1, LookSurface = 2, LookTile = 3, TestSurface = 4, TestTile = 5 };

constexpr uint32_t Confirm = 1u << 4, Cancel = 1u << 5;
int32_t OffsetValue;  // HistoryCtrl 128's third value: kept, read by nothing

int32_t& stateOf(int p) { return BacklogPartState.state[p]; }
CellRecord* partCell(int p) { return CELLget(BacklogPart[p][CellWord]); }

// Register 180 below 1 would divide by zero: it counts as one position.
int32_t positions() {
  const int32_t n = REGget(180);
  return n < 1 ? 1 : n;
}

bool tileOf(int slot, int index, CellTile* out) {
  const SurfRec* r = SURFget(slot);
  if (!r || !r->tiles || index < 0) return false;
  // The tile list ends at the first tile with no width or height, so every tile up to the index is
  // checked; reading the index directly could run past the end.
  for (int i = 0; i <= index; ++i)
    if (r->tiles[i].w == 0 || r->tiles[i].h == 0) return false;
  *out = r->tiles[index];
  return true;
}

// The track of part 0 or 1: tile word 5 of surface word 4 (the cell's own
// source surface when negative).
bool trackOf(int p, const CellRecord& c, int defaultTile, CellTile* t) {
  const int32_t slot = BacklogPart[p][TestSurface] < 0 ? c.srcSurface : BacklogPart[p][TestSurface];
  const int32_t tile = BacklogPart[p][TestTile] < 0 ? defaultTile : BacklogPart[p][TestTile];
  return tileOf(slot, tile, t);
}

// Multiplies before dividing, in 64 bits: a track at y 40 with height 200 and 8 positions puts
// position 3 at 40 + 75 = 115.
int32_t along(const CellTile& t, int64_t position) {
  return static_cast<int32_t>(t.y + position * t.h / positions());
}

// Spans positions [first, last] of the track.
void laySpan(int p, int defaultTile, int32_t first, int32_t last) {
  CellRecord* c = partCell(p);
  CellTile t{};
  if (!c || !trackOf(p, *c, defaultTile, &t)) return;
  c->x = t.x;
  c->y = along(t, first);
  c->srcW = t.w;
  // The height is the distance between two rounded edges, so neighbouring spans meet without gaps:
  // height 100 over 3 positions gives 33, 33 and 34.
  c->srcH = along(t, static_cast<int64_t>(last) + 1) - c->y;
  c->anchorX = c->anchorY = 0;
  c->changed = 1;
}

// Notes the register values it used, so that update can tell when the thumb must be placed again.
void layThumb() {
  BacklogPartState.thumbPosition = REGget(181);
  BacklogPartState.thumbTotal = REGget(180);
  laySpan(Thumb, 0, REGget(181), REGget(181));
}

void layRange() {
  BacklogPartState.rangeFirst = REGget(182);
  BacklogPartState.rangeLast = REGget(183);
  BacklogPartState.rangeTotal = REGget(180);
  laySpan(Range, 1, REGget(182), REGget(183));
}

void layOut() {
  for (int p = 0; p < BacklogPartCount; ++p) {
    const int32_t* w = BacklogPart[p];
    CellRecord* c = partCell(p);
    if (!(w[Flags] & 1) || !c) continue;
    // Both are 0 to agree with the LookTile applied below, so showState next acts when the state
    // leaves 0.
    BacklogPartState.state[p] = BacklogPartState.shown[p] = 0;
    if (!(w[Flags] & (1 << 5))) continue;
    if (SURFget(w[LookSurface]) && c->srcSurface != w[LookSurface]) {
      c->srcSurface = w[LookSurface];
      c->changed = 1;
    }
    if (w[LookTile] >= 0) DXGLapplyCellRect(w[CellWord], w[LookTile], -1);
  }
  // Comes after the looks, so the position and size of the two spans are the last ones set.
  layThumb();
  layRange();
}

// The mouse over a part, tested on a copy of its cell's looks: the record
// is put back byte for byte.
bool hovered(int p) {
  const int32_t flags = BacklogPart[p][Flags];
  const int32_t cell = BacklogPart[p][CellWord];
  CellRecord* c = CELLget(cell);
  if (!(flags & (1 << 8)) || !c || !SURFget(c->srcSurface)) return false;
  const CellRecord saved = *c;
  // The area tested may differ from the picture shown. A test surface that does not exist leaves
  // the cell's own in place.
  if (flags & (1 << 9)) {
    if (SURFget(BacklogPart[p][TestSurface])) c->srcSurface = BacklogPart[p][TestSurface];
    DXGLapplyCellRect(cell, BacklogPart[p][TestTile], -1);
  }
  bool over;
  if (flags & (1 << 10)) {
    over = CELLhitTest(cell) != 0;
  } else {
    // Right and bottom edges are outside: left 100 with width 20 covers 100 to 119. The 64-bit
    // sums cannot overflow on extreme cell values.
    const int64_t left = static_cast<int64_t>((flags & (1 << 11)) ? c->srcX : c->x) - c->anchorX;
    const int64_t top = static_cast<int64_t>((flags & (1 << 11)) ? c->srcY : c->y) - c->anchorY;
    const int64_t mx = InputState.mouseX, my = InputState.mouseY;
    over = mx >= left && mx < left + c->srcW && my >= top && my < top + c->srcH;
  }
  if (CellRecord* back = CELLget(cell)) std::memcpy(back, &saved, sizeof saved);
  return over;
}

// States are 0 disabled, 1 idle, 2 hovered, 3 active and 4 active and hovered. This changes only
// the hover half; leaving 0 or switching between the idle and active pairs is up to the callers.
int32_t stepped(int32_t s, bool hover) {
  if (s == 0) return 0;
  if (s <= 2) return hover ? 2 : 1;
  return hover ? 4 : 3;
}

// Shows the state's tile when it changed and the part has a look.
void showState(int p) {
  if (BacklogPartState.shown[p] == stateOf(p)) return;
  // Noted even for a part without a look. The looks must be consecutive tiles from LookTile on,
  // one for each state.
  BacklogPartState.shown[p] = stateOf(p);
  if (BacklogPart[p][LookTile] >= 0 && partCell(p))
    DXGLapplyCellRect(BacklogPart[p][CellWord], BacklogPart[p][LookTile] + stateOf(p), -1);
}

// A voice's button state before stepping: disabled without a voice or with
// the speaker's voice switched off, at least active while it plays.
int32_t voiceState(int32_t s, int32_t slot, int32_t character) {
  if (slot < 0 || character < 0 || character >= VoiceCharCount || !SceneHooks.getGlobalFlag ||
      !SceneHooks.getGlobalFlag(VoiceCharIds[character]))
    return 0;
  if (slot >= VoiceSlotCount) return 0;
  const int32_t channel = SeKeyWaitValues[slot];
  uint32_t status = 0;
  const bool playing = channel >= 0 && channel < 32 && DSLgetStatus(channel, &status) && (status & (1u << 24));
  // Playing lifts 0 to 2 up to 3 and keeps 4; afterwards 3 and 4 drop to 2. Both callers pass the
  // result through stepped, which then settles the hover half.
  if (playing) return s < 3 ? 3 : s;
  return s < 1 ? 1 : (s > 2 ? 2 : s);
}

bool blockingHovered() {
  for (int p = 0; p <= Highlight; ++p)
    if ((BacklogPart[p][Flags] & (1 << 12)) && hovered(p)) return true;
  return false;
}

// The position under the mouse: how many i < N have track y + (i + 1) *
// track height / N at or above the mouse (a binary search: N is the script's).
int32_t positionUnder(const CellTile& t) {
  const int64_t n = positions(), my = InputState.mouseY;
  auto at = [&](int64_t k) { return t.y + k * t.h / n <= my; };
  // With a height of 0 or more, the edges move down as k grows, so at holds for a first run of k
  // and the answer is its length. For y 0, height 100, 4 positions and the mouse at 60, the edges
  // 25 and 50 count, giving 2.
  if (t.h >= 0) {
    int64_t lo = 0, hi = n;  // at(k) holds for k in [1, lo]
    while (lo < hi) {
      // Rounds up, because lo = mid would otherwise never advance when hi is lo + 1.
      const int64_t mid = lo + (hi - lo + 1) / 2;
      if (at(mid)) lo = mid;
      else hi = mid - 1;
    }
    return static_cast<int32_t>(lo);
  }
  // With a negative height the edges move up, so at holds from some k to n. The search end n + 1
  // means none, which makes the count 0.
  int64_t lo = 1, hi = n + 1;  // the first k where at(k) holds
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (at(mid)) hi = mid;
    else lo = mid + 1;
  }
  return static_cast<int32_t>(n + 1 - lo);
}

enum class Action { None, Drag, Up, Down, Close, Voice, Entry };

uint32_t update() {
  const uint32_t pressed = InputState.buttonsPressed, repeat = InputState.buttonsRepeatA;
  const uint32_t held = InputState.buttonsHeld;
  Action action = Action::None;
  int32_t dragTo = 0, entry = 0;
  // The first action taken wins, so the order of the code below is the priority: close, up, down,
  // drag, voice, entry.
  auto take = [&](Action a) {
    if (action == Action::None) action = a;
  };

  // The close part is never disabled here, and Cancel closes without any hover.
  if (stateOf(Close) == 0) stateOf(Close) = 1;
  stateOf(Close) = stepped(stateOf(Close), hovered(Close));
  showState(Close);
  if ((stateOf(Close) == 2 && (pressed & Confirm)) || (pressed & Cancel)) take(Action::Close);

  auto arrow = [&](int p, bool enabled, uint32_t keys, Action a) {
    // An arrow that is not enabled goes to 0, which stops both its click and its keys; an enabled
    // one answers its keys without hover.
    stateOf(p) = enabled ? (stateOf(p) == 0 ? 1 : stateOf(p)) : 0;
    stateOf(p) = stepped(stateOf(p), hovered(p));
    showState(p);
    if ((stateOf(p) == 2 && (repeat & Confirm)) || (stateOf(p) != 0 && (repeat & keys))) take(a);
  };
  arrow(Up, REGget(181) >= 1, (1u << 2) | (1u << 30), Action::Up);
  // Compared in 64 bits, since subtracting 1 from the lowest register value would overflow.
  arrow(Down, static_cast<int64_t>(REGget(181)) < static_cast<int64_t>(REGget(180)) - 1, (1u << 3) | (1u << 31),
        Action::Down);

  // Also picks up the scroll position written at the end of an earlier update. It comes before the
  // drag test so that the thumb is tested where it now belongs.
  if (REGget(181) != BacklogPartState.thumbPosition || REGget(180) != BacklogPartState.thumbTotal) layThumb();
  if (action == Action::None && (held & Confirm) && hovered(Thumb)) {
    CellRecord* c = partCell(Thumb);
    CellTile t{};
    if (c && trackOf(Thumb, *c, 0, &t)) {
      dragTo = positionUnder(t);
      if (dragTo != REGget(181)) take(Action::Drag);
    }
  }
  if (REGget(182) != BacklogPartState.rangeFirst || REGget(183) != BacklogPartState.rangeLast ||
      REGget(180) != BacklogPartState.rangeTotal)
    layRange();

  // Holds back only the Confirm on the voice part and the entries; hover states and the highlight
  // still follow the mouse.
  const bool blocked = blockingHovered();
  stateOf(Voice) = stepped(voiceState(stateOf(Voice), REGget(196), REGget(197)), hovered(Voice));
  showState(Voice);
  const int32_t vs = stateOf(Voice);
  if (!blocked && (pressed & Confirm) &&
      (vs == 2 || vs == 4 || ((BacklogPart[Voice][Flags] & (1 << 13)) && vs != 0)))
    take(Action::Voice);

  const bool scrolled = action == Action::Drag || action == Action::Up || action == Action::Down;
  const bool entryHover = (BacklogPart[Highlight][Flags] & (1 << 8)) != 0;
  // Holds the entry number plus 1, so that 0 can mean no entry.
  int32_t highlight = 0;
  // Keeps the loop within BacklogEntry whatever the shared count holds.
  const int32_t count = BacklogCount < 0 ? 0 : (BacklogCount > BacklogEntryMax ? BacklogEntryMax : BacklogCount);
  for (int32_t e = 0; e < count; ++e) {
    const int32_t* v = BacklogEntry[e].values;
    const int64_t mx = InputState.mouseX, my = InputState.mouseY;
    const bool over = entryHover && mx >= v[4] && mx < static_cast<int64_t>(v[4]) + v[6] && my >= v[5] &&
                      my < static_cast<int64_t>(v[5]) + v[7];
    BacklogEntryState[e] = stepped(voiceState(BacklogEntryState[e], v[0], v[1]), over);
    if (action != Action::None) {
      highlight = e + 1;
      break;
    }
    if (BacklogEntryState[e] == 2 || BacklogEntryState[e] == 4) {
      highlight = e + 1;
      if (!blocked && (pressed & Confirm)) {
        entry = e;
        take(Action::Entry);
      }
      // The first hovered entry ends the loop, so the lower index wins where rectangles overlap,
      // and later entries keep their states from an earlier call.
      break;
    }
  }
  BacklogPartState.previousHighlight = BacklogPartState.highlight;
  // A scroll sets the cell again even when the highlighted number stays the same.
  if (highlight != BacklogPartState.highlight || scrolled) {
    BacklogPartState.highlight = highlight;
    if (CellRecord* c = partCell(Highlight)) {
      if (highlight == 0) {
        c->shown = 0;
      } else {
        const int32_t* v = BacklogEntry[highlight - 1].values;
        // The source position equals the screen position, so the cell shows the part of its
        // surface that lies at the entry's own coordinates.
        c->srcX = c->x = v[4];
        c->srcY = c->y = v[5];
        c->srcW = v[6];
        c->srcH = v[7];
        c->anchorX = c->anchorY = 0;
        c->shown = 1;
      }
      c->changed = 1;
    }
  }

  switch (action) {
    case Action::Drag: REGset(181, dragTo); return 0x40000000u;
    // Up is taken only while the position is at least 1, and Down only below the last position, so
    // neither leaves the range.
    case Action::Up: REGset(181, REGget(181) - 1); return 0x40000000u;
    case Action::Down: REGset(181, REGget(181) + 1); return 0x40000000u;
    case Action::Close: return 0x10000u;
    case Action::Voice: return 0x20000u;
    // The entry number starts at bit 20: entry 3 returns 0x340000.
    case Action::Entry: return 0x40000u | (static_cast<uint32_t>(entry) << 20);
    case Action::None: break;
  }
  return 0;
}

// A string from the register given on, cut between characters where the
// register file ends.
void copyToRegisters(int32_t reg, const char* text) {
  unsigned char* out = REGbytes(reg);
  const size_t room = REGbytesLeft(reg);
  if (!out || room == 0) return;
  // One byte of the room is kept for the closing zero.
  const size_t n = SJIScutLength(text, std::strlen(text), room - 1);
  std::memcpy(out, text, n);
  out[n] = 0;
}

void showParts(int32_t shown) {
  for (int p = 0; p < BacklogPartCount; ++p)
    if (BacklogPart[p][Flags] & (1 << 4))
      if (CellRecord* c = partCell(p)) {
        c->shown = shown;
        c->changed = 1;
      }
}

}  // namespace

// Acts also while a page is re-displayed.
void EXEHistoryCtrl(ArgFrame* f) {
  int32_t op = -1, stateRegister = -1;
  f = SCRgetInt(SCRgetInt(f, &op), &stateRegister);
  auto ints = [&](int32_t* v, int n) {
    for (int i = 0; i < n; ++i) f = SCRgetInt(f, &v[i]);
  };
  // Only the low 16 bits survive from call to call, so the events that an earlier update reported
  // in the high bits are cleared first.
  uint32_t result = static_cast<uint32_t>(REGget(stateRegister)) & 0xFFFF;
  const bool valid = REGvalid(stateRegister);
  // Without a valid status register no operation runs and no further arguments are fetched.
  switch (valid ? op : -1) {
    case 0:
      std::memset(BacklogPart, 0, sizeof BacklogPart);
      BacklogPartState = {};
      result = 0;
      break;
    case 1: {
      int32_t part = -1;
      f = SCRgetInt(f, &part);
      int32_t v[16];
      const bool ok = part >= 0 && part < BacklogPartCount;
      // Starts from the part's present words, so omitted arguments keep them. A bad part number
      // still has its arguments fetched, into a copy that is dropped, which leaves the cursor in
      // the right place.
      std::memcpy(v, ok ? BacklogPart[part] : BacklogPart[0], sizeof v);
      ints(v, 16);
      if (ok) std::memcpy(BacklogPart[part], v, sizeof v);
      break;
    }
    case 8: BacklogCount = 0; break;
    case 9: {
      const bool room = BacklogCount >= 0 && BacklogCount < BacklogEntryMax;
      // Takes the arguments when the list is full, so they are still consumed. An entry in the
      // list is not cleared before it is filled, so an omitted argument keeps what an earlier
      // entry left there.
      static BacklogEntryRec scratch;
      BacklogEntryRec& e = room ? BacklogEntry[BacklogCount] : scratch;
      for (char* s : {e.strings[0], e.strings[1], e.strings[2], e.strings[3]}) f = SCRgetStr(f, s, BacklogStringBytes);
      ints(e.values, 16);
      if (room) ++BacklogCount;
      break;
    }
    case 10: {
      int32_t entry = -1, regs[20];
      f = SCRgetInt(f, &entry);
      for (int32_t& r : regs) r = -1;
      ints(regs, 20);
      if (entry < 0 || entry >= BacklogCount || entry >= BacklogEntryMax) break;
      const BacklogEntryRec& e = BacklogEntry[entry];
      for (int i = 0; i < 4; ++i) copyToRegisters(regs[i], e.strings[i]);
      for (int i = 0; i < 16; ++i) REGset(regs[4 + i], e.values[i]);
      break;
    }
    case 15:
      layOut();
      // Bit 0 of the status means laid out and bit 1 shown: 15 and 16 set them, 48 and 32 clear
      // them, and each of the four also sets bit 31.
      result |= 0x80000001u;
      break;
    case 16:
      showParts(1);
      result |= 0x80000002u;
      break;
    case 32:
      showParts(0);
      result = (result & 0xFFFD) | 0x80000000u;
      break;
    case 48: result = (result & 0xFFFE) | 0x80000000u; break;
    // The high bits are already clear, so an update without an action leaves just the low 16 bits.
    case 64: result |= update(); break;
    case 128: {
      int32_t v[3] = {0, 0, 0};
      ints(v, 3);
      TextDrawOffset = {v[0], v[1]};
      OffsetValue = v[2];
      break;
    }
    default: break;
  }
  ArgCursor = f ? f->count : 0;
  // Written last, so it replaces anything the operation itself put into the same register.
  if (valid) RegisterFile[stateRegister] = static_cast<int32_t>(result);
}
