// The surface table: kinds, validity and locks, names, tile tables, the
// restore log and the save and restore of pixels across a display reset.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/display/surf_keep.h"
#include "platform/host/main_window.h"
#include "support/surface_fixture.h"

namespace {

using SurfaceTest = DisplayTest;

TEST_F(SurfaceTest, CreationFlagsChooseTheKind) {
  struct Case {
    uint32_t flags, wantFlags;
    bool heap, dib, host;
  } cases[] = {
      {0, 0x20000000u, false, true, false},
      {0x40000000u, 0, false, false, true},
      {0xC0000000u, 0x80000000u, true, false, false},
      {0x80010000u, 0x80010000u, true, false, false},
      {0x20000800u, 0x20000800u, false, true, false},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(DXGLmakeSurf(10, 7, 3, c.flags), 1);
    SurfRec* r = SURFget(10);
    EXPECT_EQ(r->flags, c.wantFlags) << std::hex << c.flags;
    EXPECT_EQ(SURFisHeap(r), c.heap);
    EXPECT_EQ(SURFisDib(r), c.dib);
    EXPECT_EQ(SURFisHost(r), c.host);
    EXPECT_EQ(r->pitch, 28);
    EXPECT_EQ(r->byteSize, 84);
    EXPECT_EQ(r->bpp, 32);
    EXPECT_EQ(r->colourKey, 0xFFFFFFu);
    EXPECT_EQ(DXGLisValid(10), 1);
    // Every kind starts zero-filled.
    for (uint32_t v : TESTpixels(10)) EXPECT_EQ(v, 0u);
  }
}

TEST_F(SurfaceTest, SizesThatCannotBeMadeLeaveTheSlotEmpty) {
  for (auto [w, h] : std::vector<std::pair<int, int>>{{-1, 4}, {4, -1}, {65536, 65536}, {INT32_MAX, 1}}) {
    ASSERT_EQ(DXGLmakeSurf(11, 4, 4, 0), 1);
    EXPECT_EQ(DXGLmakeSurf(11, w, h, 0x80000000u), 0) << w << "x" << h;
    EXPECT_EQ(SURFget(11), nullptr);
  }
  for (int slot : {-1, 1008, 5000}) {
    EXPECT_EQ(DXGLmakeSurf(slot, 4, 4, 0), 0);
    EXPECT_EQ(DXGLisValid(slot), 0);
    EXPECT_EQ(DXGLdeleteSurf(slot), 0);
    EXPECT_EQ(DXGLlock(slot, 1), nullptr);
    EXPECT_EQ(DXGLsetName(slot, "x"), 0);
  }
  EXPECT_EQ(DXGLmakeSurf(12, 0, 0, 0), 1);  // an empty surface is still a surface
  EXPECT_EQ(DXGLisValid(12), 1);
}

TEST_F(SurfaceTest, ValidityAndLocksPerKind) {
  ASSERT_EQ(DXGLmakeSurf(1, 4, 4, 0x80000000u), 1);
  ASSERT_EQ(DXGLmakeSurf(2, 4, 4, 0), 1);
  ASSERT_EQ(DXGLmakeSurf(3, 4, 4, 0x40000000u), 1);
  for (int s : {1, 2}) {
    SurfRec* r = SURFget(s);
    uint8_t* p = r->pixels;
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(DXGLlock(s, 1), p);  // no lock needed
    EXPECT_EQ(DXGLlock(s, 0), nullptr);
    EXPECT_EQ(r->pixels, p);
  }
  SurfRec* h = SURFget(3);
  EXPECT_EQ(h->pixels, nullptr);
  uint8_t* p = DXGLlock(3, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(DXGLlock(3, 1), p);  // locks do not nest
  EXPECT_EQ(DXGLlock(3, 0), nullptr);
  EXPECT_EQ(h->pixels, nullptr);
  EXPECT_EQ(DXGLlock(3, 0), nullptr);
  SURFfailHostLocks(1);
  EXPECT_EQ(DXGLlock(3, 1), nullptr);
  EXPECT_EQ(DXGLlock(3, 1), p);
  // Validity per kind.
  SurfRec* d = SURFget(2);
  void* section = d->dibOrSaved;
  d->dibOrSaved = nullptr;
  EXPECT_EQ(DXGLisValid(2), 0);
  d->dibOrSaved = section;
  EXPECT_EQ(DXGLisValid(2), 1);
  EXPECT_EQ(DXGLisValid(4), 0);
}

TEST_F(SurfaceTest, NamesAreCutAt31BytesBetweenCharacters) {
  ASSERT_EQ(DXGLmakeSurf(5, 1, 1, 0), 1);
  const std::string n31(31, 'a'), n32(32, 'b');
  struct Case {
    std::string text, want;
  } cases[] = {
      {n31, n31},
      {n32, std::string(31, 'b')},
      {std::string(30, 'c') + "\x82\xA0", std::string(30, 'c')},  // a double-byte character at byte 31
      {std::string(29, 'd') + "\x82\xA0", std::string(29, 'd') + "\x82\xA0"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DXGLsetName(5, c.text.c_str()), 1);
    EXPECT_EQ(std::string(SURFget(5)->name), c.want);
    EXPECT_EQ(SURFget(5)->name[31], 0);
  }
}

TEST_F(SurfaceTest, TileTables) {
  ASSERT_EQ(DXGLmakeSurf(6, 64, 64, 0), 1);
  CellTile table[] = {{0, 0, 8, 8, 1, 2}, {8, 0, 8, 8, 3, 4}, {16, 0, 0, 8, 0, 0}, {99, 99, 9, 9, 9, 9}};
  ASSERT_EQ(DXGLsetCellRects(6, table, 1), 1);
  SurfRec* r = SURFget(6);
  EXPECT_NE(r->tiles, table);
  EXPECT_EQ(r->tileFlags & 0x80000000u, 0x80000000u);
  table[1].x = 77;  // the copy is the surface's own
  EXPECT_EQ(r->tiles[1].x, 8);
  EXPECT_EQ(DXGLsetCellRects(6, nullptr, 1), 0);
  CellTile empty[] = {{0, 0, 0, 0, 0, 0}};
  EXPECT_EQ(DXGLsetCellRects(6, empty, 1), 0);
  EXPECT_EQ(DXGLsetCellRects(7, table, 0), 0);

  // A table handed over without copying stays the caller's.
  ASSERT_EQ(DXGLsetCellRects(6, table, 0), 1);
  EXPECT_EQ(r->tiles, table);
  EXPECT_EQ(r->tileFlags & 0x80000000u, 0u);
  EXPECT_EQ(DXGLclearCellRects(6), 1);
  EXPECT_EQ(r->tiles, nullptr);
  EXPECT_EQ(DXGLclearCellRects(7), 0);
}

TEST_F(SurfaceTest, RestoreLogSequences) {
  SurfRestoreList[3] = 41;  // slot 40 at entry 3
  auto rec = [](int i) { return SurfRestoreLog[3 * 4 + i]; };
  // Creation on a listed, empty slot appends.
  SurfRestoreCounts[3] = 1;
  ASSERT_EQ(DXGLmakeSurf(40, 0x12345, 20, 0), 1);
  EXPECT_EQ(SurfRestoreCounts[3], 2u);
  EXPECT_EQ(rec(1).word0, 0x2345u);
  EXPECT_EQ(rec(1).word1, 20u);
  EXPECT_EQ(rec(1).flags, 0x20000000u);
  EXPECT_EQ(rec(1).colourKey, 0xFFFFFFu);
  EXPECT_EQ(SurfRestoreFileIds[3 * 4 + 1], 0u);
  // Creation on a slot that holds a surface: the deletion resets, then one record.
  ASSERT_EQ(DXGLmakeSurf(40, 8, 9, 0xC0000000u), 1);
  EXPECT_EQ(SurfRestoreCounts[3], 1u);
  EXPECT_EQ(rec(0).word0, 8u);
  EXPECT_EQ(rec(0).flags, 0x80000000u);
  // A fifth record is not logged, nor written past the entry.
  ASSERT_EQ(DXGLdeleteSurf(40), 1);
  SurfRestoreCounts[3] = 4;
  SurfRestoreLog[3 * 4 + 3].word0 = 0xAB;
  ASSERT_EQ(DXGLmakeSurf(40, 3, 3, 0), 1);
  EXPECT_EQ(SurfRestoreCounts[3], 4u);
  EXPECT_EQ(rec(3).word0, 0xABu);
  EXPECT_EQ(SurfRestoreLog[4 * 4].word0, 0u);
  // Deletion clears the first record.
  SurfRestoreFileIds[3 * 4] = 9;
  EXPECT_EQ(DXGLdeleteSurf(40), 1);
  EXPECT_EQ(SurfRestoreCounts[3], 0u);
  EXPECT_EQ(SurfRestoreFileIds[3 * 4], 0u);
  EXPECT_EQ(rec(0).word0, 0u);
  EXPECT_EQ(rec(0).colourKey, 0xFFFFFFu);
  // While the display resets, nothing is logged.
  DisplayResetting = 1;
  SurfRestoreCounts[3] = 2;
  ASSERT_EQ(DXGLmakeSurf(40, 5, 5, 0), 1);
  EXPECT_EQ(DXGLdeleteSurf(40), 1);
  EXPECT_EQ(SurfRestoreCounts[3], 2u);
  DisplayResetting = 0;
  // An unlisted slot logs nothing anywhere.
  const uint32_t before = SurfRestoreCounts[3];
  ASSERT_EQ(DXGLmakeSurf(41, 5, 5, 0), 1);
  EXPECT_EQ(SurfRestoreCounts[3], before);
}

// Pixels, keys, modes and tile tables of every kind across a reset.
TEST_F(SurfaceTest, SaveAndRestoreAcrossAReset) {
  CellTile tiles[] = {{1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0}};
  for (int s : {1, 2, 3}) {
    ASSERT_EQ(DXGLmakeSurf(s, 13, 7, s == 1 ? 0x80000000u : (s == 2 ? 0u : 0x40000000u)), 1);
    TESTfillRandom(s, static_cast<uint32_t>(s));
    SurfRec* r = SURFget(s);
    r->colourKey = 0x123456;
    r->mode = 0x77;
    ASSERT_EQ(DXGLsetCellRects(s, tiles, 1), 1);
  }
  std::vector<uint32_t> want[4];
  for (int s : {1, 2, 3}) want[s] = TESTpixels(s);
  DisplayResetting = 1;
  ASSERT_EQ(DXGLsaveSurfaces(), 1);
  EXPECT_EQ(DXGLisValid(2), 0);
  EXPECT_EQ(DXGLisValid(3), 0);
  EXPECT_EQ(DXGLisValid(1), 1);
  EXPECT_EQ(DXGLsaveSurfaces(), 0);  // already saved
  ASSERT_EQ(DXGLreset(&TESTvideo(), 800, 600, 32, 0x304), 1);
  DisplayResetting = 0;
  for (int s : {1, 2, 3}) {
    ASSERT_EQ(DXGLisValid(s), 1) << s;
    EXPECT_EQ(TESTpixels(s), want[s]) << s;
    SurfRec* r = SURFget(s);
    ASSERT_NE(r->tiles, nullptr);
    EXPECT_EQ(r->tiles[0].anchorY, 6);
  }
  EXPECT_EQ(SURFget(1)->mode, 0x77u);  // heap surfaces never leave
  EXPECT_EQ(SURFget(1)->colourKey, 0x123456u);
  EXPECT_EQ(SURFget(2)->mode, 0u);  // DIB: mode bits 0, no key
  EXPECT_EQ(SURFget(2)->colourKey, 0xFFFFFFu);
  EXPECT_EQ(SURFget(3)->mode, 0u);  // DirectDraw kind keeps its key
  EXPECT_EQ(SURFget(3)->colourKey, 0x123456u);
  EXPECT_EQ(SURFget(3)->surface->colourKey, 0x123456u);
  EXPECT_EQ(SurfacesSaved, 0);
}

TEST_F(SurfaceTest, ARestoreThatCannotLockLeavesTheSlotInvalid) {
  ASSERT_EQ(DXGLmakeSurf(3, 4, 4, 0x40000000u), 1);
  ASSERT_EQ(DXGLsaveSurfaces(), 1);
  SURFfailHostLocks(100);
  DXGLreset(&TESTvideo(), 800, 600, 32, 0x300);
  SURFfailHostLocks(0);
  EXPECT_EQ(DXGLisValid(3), 0);
  EXPECT_NE(SURFget(3), nullptr);
  // The saved copy stayed: a later restore brings the surface back.
  EXPECT_EQ(DXGLrestoreFromMemory(3), 1);
  EXPECT_EQ(DXGLisValid(3), 1);
}

}  // namespace
