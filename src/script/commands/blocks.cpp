// The block commands over the current module's block table, and Loop.
#include "script/commands/flow_support.h"
#include "script/commands/handlers.h"
#include "script/modules.h"
#include "script/vm/flow.h"
#include "script/vm/vm.h"

namespace {

constexpr uint16_t KindIf2 = 1, KindElse = 2, KindEndIf = 4, KindSwitch = 16, KindCase = 32, KindEndSwitch = 64;

const ScriptSlot* blockSlot(int32_t b) {
  const ScriptSlot* s = SCRslotRecord(CurrentModule);
  if (!s || !s->blocks || b < 0 || b >= s->blockCount) return nullptr;
  return s;
}

// A block entry's position, 0 for none (the command then goes on).
uint32_t entryPosition(const ScriptSlot* s, int i) {
  if (i < 0 || i >= s->blockCount) return 0;
  return SCRentryPosition(s->blocks[i].position);
}

// Continues at a block entry's position; an entry without one goes on.
void jumpToEntry(const ScriptSlot* s, int i) {
  const uint32_t position = entryPosition(s, i);
  if (position != 0) SCRjumpWithin(position);
}

// The first entry after b of one of the kinds at b's own depth, or -1.
int forward(const ScriptSlot* s, int32_t b, uint16_t kinds) {
  const int16_t depth = s->blocks[b].depth;
  for (int i = b + 1; i < s->blockCount; ++i)
    if ((s->blocks[i].kind & kinds) && s->blocks[i].depth == depth) return i;
  return -1;
}

// Continue and Break carry the first entry after them. That entry belongs to
// the enclosing block unless it opens a nested one, one level deeper.
int enclosingDepth(const ScriptSlot* s, int32_t b) {
  const BlockEntry& e = s->blocks[b];
  return (e.kind & (KindIf2 | KindSwitch)) ? e.depth - 1 : e.depth;
}

int32_t blockIndex(ArgFrame* frame) {
  int32_t b = -1;
  SCRgetInt(frame, &b);
  return b;
}

}  // namespace

uint32_t SCRif2Exit(int32_t b) {
  const ScriptSlot* s = blockSlot(b);
  return s ? entryPosition(s, forward(s, b, KindElse | KindEndIf)) : 0;
}

uint32_t SCRcontinueTarget(int32_t b) {
  const ScriptSlot* s = blockSlot(b);
  if (!s) return 0;
  const int depth = enclosingDepth(s, b);
  for (int i = b - 1; i >= 0; --i)
    if ((s->blocks[i].kind & (KindIf2 | KindSwitch)) && s->blocks[i].depth == depth) return entryPosition(s, i);
  return 0;
}

void EXEIf2(ArgFrame* frame) {
  int32_t condition = 0;
  const int32_t b = blockIndex(frame);
  SCRgetInt(frame, &condition);
  ArgCursor = frame->cursor;
  if (condition != 0) return;
  if (const uint32_t position = SCRif2Exit(b)) SCRjumpWithin(position);
}

void EXEElse(ArgFrame* frame) {
  const int32_t b = blockIndex(frame);
  ArgCursor = frame->cursor;
  if (const ScriptSlot* s = blockSlot(b)) jumpToEntry(s, forward(s, b, KindEndIf));
}

void EXESwitch(ArgFrame* frame) {
  int32_t value = 0;
  const int32_t b = blockIndex(frame);
  SCRgetInt(frame, &value);
  ArgCursor = frame->cursor;
  const ScriptSlot* s = blockSlot(b);
  if (!s) return;
  SwitchValue = value;
  jumpToEntry(s, forward(s, b, KindCase | KindEndSwitch));
}

void EXECase(ArgFrame* frame) {
  int32_t value = 0;
  const int32_t b = blockIndex(frame);
  SCRgetInt(frame, &value);
  ArgCursor = frame->cursor;
  const ScriptSlot* s = blockSlot(b);
  if (!s || value == SwitchValue) return;
  jumpToEntry(s, forward(s, b, KindCase | KindEndSwitch));
}

void EXEContinue(ArgFrame* frame) {
  const int32_t b = blockIndex(frame);
  ArgCursor = frame->cursor;
  if (const uint32_t position = SCRcontinueTarget(b)) SCRjumpWithin(position);
}

void EXEBreak(ArgFrame* frame) {
  const int32_t b = blockIndex(frame);
  ArgCursor = frame->cursor;
  const ScriptSlot* s = blockSlot(b);
  if (!s) return;
  const int depth = enclosingDepth(s, b);
  for (int i = b; i < s->blockCount; ++i)
    if ((s->blocks[i].kind & (KindEndIf | KindEndSwitch)) && s->blocks[i].depth == depth) return jumpToEntry(s, i);
}

void EXELoop(ArgFrame* frame) {
  int32_t count = 0;
  LabelArg label;
  SCRgetLabel(SCRgetInt(frame, &count), &label);
  ArgCursor = frame->cursor;
  CellRecord* rec = CurrentTask;
  if (!rec) return;
  if (count < 0) {
    rec->loopCount = 0;
    return;
  }
  const uint32_t position = SCRfindLabelArg(label, 1);
  if (position == 0) return;
  // Both are code positions (offset + 1), so a label at offset 0 differs from none.
  if (position != rec->loopPosition) {
    rec->loopPosition = position;
    rec->loopCount = count;
  }
  if (rec->loopCount > 0) --rec->loopCount;
  if (rec->loopCount > 0) {
    SCRjumpWithin(position);
  } else {
    rec->loopPosition = 0;
  }
}
