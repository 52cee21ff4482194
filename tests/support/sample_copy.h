// What the sample game's headless runs share: a fresh copy of sample/ and
// keys sent as the host's key messages.
#pragma once
#include <filesystem>

#include "platform/host/input_msgs.h"
#include "platform/input/input.h"
#include "support/engine_fixture.h"

// Copies sample/ into `game`; compiled scripts are left out, so that only
// the sources count, never a file an earlier run left.
inline void SAMPLEcopy(const TempDir& game) {
  namespace fs = std::filesystem;
  fs::copy(fs::path(QARN_SOURCE_DIR) / "sample", game.path(), fs::copy_options::recursive);
  for (const auto& e : fs::directory_iterator(game.path() / "ScrBin"))
    if (e.path().extension() == ".zjx") fs::remove(e.path());
}

inline void SAMPLEkey(int scancode, bool down) {
  INPtakeMessage(HOSTkeyMsg(scancode, HOSTscancodeVirtualKey(scancode), down, false, false));
}

// A key tapped: down after frame `at`, up after the next, so frame at+1 sees it.
inline void SAMPLEtapAt(int f, int at, int scancode) {
  if (f == at) SAMPLEkey(scancode, true);
  if (f == at + 1) SAMPLEkey(scancode, false);
}
