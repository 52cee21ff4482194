// The snapshot ring's control from scripts, the ring file's load at a start,
// and the target of the automatic page call.
#include <cstring>
#include <memory>
#include <new>

#include "game/adventure/pages.h"
#include "game/adventure/play_cmds.h"
#include "game/adventure/save_names.h"
#include "game/adventure/snapshot_ring.h"
#include "platform/files/fileio.h"
#include "platform/files/resolve.h"
#include "script/vm/page_words.h"
#include "shared/debuglog.h"
#include "shared/sjis.h"

namespace {

constexpr uint32_t kSaveLog = 0x1000000;

void emptyRing() {
  SnapshotRing.top = SnapshotRing.position = 0;
  RingPushLatch = 0;
}

// Copies a name into a field of AutoCallNameSize bytes, cut between
// characters so that `suffix` still fits after it.
void putName(char* field, const char* name, const char* suffix) {
  const size_t room = AutoCallNameSize - 1 - std::strlen(suffix);
  const size_t n = SJIScutLength(name, room + 1, room);
  std::memcpy(field, name, n);
  std::strcpy(field + n, suffix);
}

void setAutoCall(ArgFrame* frame) {
  // Longer than the fields, so a long name is cut here rather than by the fetch.
  char file[2 * AutoCallNameSize] = "", label[2 * AutoCallNameSize] = "";
  SCRgetStr(SCRgetStr(frame, file, sizeof file), label, sizeof label);
  ArgCursor = frame->cursor;
  putName(AutoCallFile, file, *PATHextA(PATHfileA(file)) ? "" : ".zjs");
  putName(AutoCallLabel, label, "");
}

}  // namespace

int SAVloadRingFile() {
  char path[SavePathSize];
  SAVmakeRingPath(path, 0);
  uint32_t size = 0;
  FileHandle* h = FILEopenA(path, 0, 0, 1, 0, &size);
  if (!h) {
    emptyRing();
    return 0;
  }
  std::unique_ptr<uint8_t[]> image(size == RingFileSize ? new (std::nothrow) uint8_t[RingFileSize] : nullptr);
  const bool whole = image && FILEread(h, 0, image.get(), size);
  FILEclose(h);
  // The file is read once, whatever it holds: a bad one is not met again.
  if (!FILEdelete(path)) SYSdebugLog(0, kSaveLog, "SAVloadRingFile: cannot delete %s\n", path);
  const char* why = !whole ? (size == RingFileSize ? "unreadable" : "wrong size") : SAVdecodeRing(image.get(), size);
  if (!why) return 1;
  SYSdebugLog(0, kSaveLog, "SAVloadRingFile: %s refused (%s, %u bytes)\n", path, why, size);
  emptyRing();
  return 0;
}

// Only the sub-code comes before the replay guard; each case takes its own.
void EXEIQSaveCtrl(ArgFrame* frame) {
  int32_t code = -1;
  SCRgetInt(frame, &code);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  SnapshotRingRec& r = SnapshotRing;
  int32_t a = -1;
  const auto take = [&] {
    SCRgetInt(frame, &a);
    ArgCursor = frame->cursor;
  };
  switch (code) {
    case 0x00: emptyRing(); break;
    case 0x01: SAVloadRingFile(); break;
    case 0x10: take(); REGset(a, r.top); break;
    case 0x11:
      // The ring never grows here.
      take();
      if (a < 0) r.top = 0;
      else if (a < r.top) r.top = a;
      if (r.position > r.top) r.position = r.top;
      break;
    case 0x20: take(); REGset(a, r.position); break;
    case 0x21:
      take();
      if (a < 0) r.position = 0;
      else if (a <= r.top) r.position = a;
      break;
    case 0x30: take(); REGset(a, RingPushLatch); break;
    case 0x31: take(); RingPushLatch = a; break;
    case 0x80: setAutoCall(frame); break;
    case 0x90: take(); REGset(a, AutoCallSetting); break;
    case 0x91: take(); AutoCallSetting = a; break;
    default: break;
  }
}
