/*
 * Keeps a table of players and runs the stream slots on top of it, each slot pairing a player with
 * the buffer it writes to. Startup fills the function record and makes a default player for file
 * checks and settings tied to no stream; slots get their players through the same record. A slot
 * must be opened before it is played, and opening it first throws away what it held. Decoding for
 * playback happens on each player's own thread.
 */
#include "platform/sound/ogg_module.h"

#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "shared/appinfo.h"
#include "shared/calllog.h"
#include "shared/environment.h"
#include "platform/host/main_window.h"
#include "platform/host/msgbox.h"
#include "platform/files/scramble_settings.h"
#include "platform/sound/dsl.h"

OggModuleRec OggModule;
OggPlayer* OggPlayerTable[OggPlayerCount];
OggPlayer* OggDefaultPlayer;
StreamSlot StreamSlotTable[StreamSlotCount];

namespace {

bool started() { return OggModule.handle && OggModule.destroyOne && OggModule.destroyAll && OggModule.create; }
bool validSlot(int slot) { return slot >= 0 && slot < StreamSlotCount; }
bool holdsStream(int slot) {
  return validSlot(slot) && StreamSlotTable[slot].player && StreamSlotTable[slot].buffer;
}

// Falls back on OGGdestroy when the record holds no function, so a player can still be freed once
// the record is cleared.
void destroyPlayer(OggPlayer* p) {
  if (!p) return;
  if (OggModule.destroyOne) OggModule.destroyOne(p);
  else OGGdestroy(p);
}

void emptySlot(int slot) {
  StreamSlot& s = StreamSlotTable[slot];
  destroyPlayer(s.player);  // its decoder thread ends before the buffer goes
  delete s.buffer;
  s.player = nullptr;
  s.buffer = nullptr;
}

}  // namespace

int OGGmoduleInit() {
  for (auto& p : OggPlayerTable) p = nullptr;
  return 1;
}

OggPlayer* OGGcreate() {
  for (int i = 0; i < OggPlayerCount; ++i) {
    if (OggPlayerTable[i]) continue;
    auto* p = new (std::nothrow) OggPlayer();
    if (!p) return nullptr;
    p->index = i;
    OggPlayerTable[i] = p;
    return p;
  }
  return nullptr;
}

void OGGdestroy(OggPlayer* player) {
  if (!player) return;
  // Only a pointer found in the table is deleted, so a player must come from OGGcreate; clearing
  // its entry frees the place for the next one.
  for (auto& p : OggPlayerTable)
    if (p == player) {
      p = nullptr;
      delete player;
      return;
    }
}

void OGGdestroyAll() {
  for (auto& p : OggPlayerTable) {
    delete p;
    p = nullptr;
  }
}

int OGGstartup() {
  CALLrecord("OGGstartup");
  // The table is blanked only while the handle is 0; doing it on a repeated startup would lose
  // track of the players still listed.
  if (!OggModule.handle) OggModule.handle = static_cast<uint32_t>(OGGmoduleInit());
  OggModule.destroyAll = &OGGdestroyAll;
  OggModule.create = &OGGcreate;
  OggModule.destroyOne = &OGGdestroy;
  if (OggDefaultPlayer) destroyPlayer(OggDefaultPlayer);
  OggDefaultPlayer = OggModule.create();
  if (!OggDefaultPlayer) {
    OggModule.destroyAll();
    OggModule = OggModuleRec{};
    return 0;
  }
  for (auto& s : StreamSlotTable) s = StreamSlot{};
  OggDefaultPlayer->setOwner(MainWindow, APPtitle());
  OggDefaultPlayer->setFolders(ProgramFolder, AltFolder, 1);
  OggDefaultPlayer->setKeyMode(0);
  // The player ignores the key; it is the file layer's, which reads archives.
  OggDefaultPlayer->setKey(ScrambleStartKey);
  OggDefaultPlayer->setStampMode(2);
  return 1;
}

int OGGshutdown() {
  CALLrecord("OGGshutdown");
  // The slots go first: destroyAll would delete their players too and leave the slot pointers
  // dangling.
  for (int i = 0; i < StreamSlotCount; ++i) emptySlot(i);
  destroyPlayer(OggDefaultPlayer);
  OggDefaultPlayer = nullptr;
  if (OggModule.destroyAll) OggModule.destroyAll();
  OggModule.handle = 0;
  OggModule.create = nullptr;
  OggModule.destroyOne = nullptr;
  return 1;
}

int OGGrefresh() {
  CALLrecord("OGGrefresh");
  if (!started()) return 0;
  if (OggDefaultPlayer) {
    OggDefaultPlayer->setOwner(MainWindow, APPtitle());
    OggDefaultPlayer->setFolders(ProgramFolder, AltFolder, 1);
  }
  return 1;
}

int OGGfileExists(const char* name) {
  if (!started() || !OggDefaultPlayer) return 0;
  return OggDefaultPlayer->fileExists(name);
}

int OGGopenStream(int slot, const char* name) {
  if (!validSlot(slot) || !SoundAvailable || !started()) return 0;
  emptySlot(slot);
  StreamSlot& s = StreamSlotTable[slot];
  s.buffer = new (std::nothrow) StreamBuffer();
  s.player = OggModule.create();
  if (!s.buffer || !s.player) return 0;
  s.buffer->channel = slot;
  s.player->attachBuffer(s.buffer);
  // play() refuses to start without a callback, so a slot that needs no notices still gets one
  // that does nothing.
  s.player->setCallback(&OGGnullCallback, 0);
  return s.player->openFile(name) ? 1 : 0;
}

int OGGcloseStream(int slot) {
  if (!holdsStream(slot)) return 0;
  emptySlot(slot);
  return 1;
}

int OGGplayStream(int slot, const char* name, int32_t loopStart, int32_t loopEnd, int volumeA, int volumeB) {
  if (!holdsStream(slot)) return 0;
  StreamSlot& s = StreamSlotTable[slot];
  OGGstopStream(slot);
  s.buffer->setVolume(0, 0);
  // Start goes before end, because each setter raises an end that lies below the start. Going from
  // 500-900 to 100-300 in the other order, the end 300 would be raised to the old start 500 and
  // stay there.
  s.player->setLoopStart(loopStart);
  s.player->setLoopEnd(loopEnd);
  if (!s.player->play()) return 0;
  // Waits on the decoder thread, not on the engine's clock.
  while (!s.buffer->hasStarted() && s.player->threadActive())
    std::this_thread::sleep_for(std::chrono::milliseconds(8));
  // The wait also ends when the decoder thread dies early, for example when the buffer cannot be
  // created; only a started buffer counts as playing.
  if (!s.buffer->hasStarted()) return 0;
  s.buffer->setVolume(volumeA, volumeB);
  const int ch = s.buffer->channel;
  // A caller may pass the channel's own name back; copying it onto itself would be undefined for
  // strncpy.
  if (name && ch >= 0 && ch < SoundChannelCount && name != SoundChannelTable[ch].name) {
    std::strncpy(SoundChannelTable[ch].name, name, sizeof SoundChannelTable[ch].name - 1);
    SoundChannelTable[ch].name[sizeof SoundChannelTable[ch].name - 1] = 0;
  }
  DSLnoteStreamStart(ch, name ? name : SoundChannelTable[ch].name);
  return 1;
}

int OGGstopStream(int slot) {
  if (!holdsStream(slot)) return 0;
  StreamSlotTable[slot].player->stop();
  return 1;
}

int OGGsetLoop(int slot, int32_t loopStart, int32_t loopEnd) {
  if (!holdsStream(slot)) return 0;
  StreamSlotTable[slot].player->setLoopStart(loopStart);
  StreamSlotTable[slot].player->setLoopEnd(loopEnd);
  return 1;
}

int OGGsetVolume(int slot, int volumeA, int volumeB) {
  if (holdsStream(slot)) StreamSlotTable[slot].buffer->setVolume(volumeA, volumeB);
  return 1;
}

int32_t OGGgetPos(int slot) {
  // tell() serves only as the test that the stream is playing or paused; the position returned is
  // the one kept in the sound channel.
  if (!holdsStream(slot) || StreamSlotTable[slot].player->tell() < 0) return -1;
  return SoundChannelTable[slot].position;
}

int OGGdecodeToChannel(int slot) {
  if (!validSlot(slot) || !StreamSlotTable[slot].player) return -1;
  return StreamSlotTable[slot].player->decodeAll(slot);
}

int32_t OGGnullCallback(int32_t, int32_t, uint32_t) { return 0; }
