// The colour and shadow commands of message text, and those that only take
// their arguments, from compiled message text in normal play and during a
// page re-display.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "msgtext_run.h"
#include "scene/text/message_window.h"
#include "scene/text/message_windows.h"
#include "scene/text/speakers.h"
#include "scene/text/text_draw.h"

namespace {

// Distinct values in both colour blocks, so that every field shows whether
// it was written.
void colouredWindow(MessageWindow& w) {
  // The writes walk seven consecutive int32_t fields from the named one, so they depend on the
  // record's field order: a member inserted inside a block would take one of these numbers and
  // push the last one off the end.
  int32_t* base = &w.baseTextColour;
  int32_t* cur = &w.textColour;
  for (int i = 0; i < 7; ++i) base[i] = 20 + i, cur[i] = 30 + i;
  // The ruby blocks use 40 to 46 and 50 to 56, apart from the 20s and 30s above, so a command that
  // restores from the wrong block's base leaves a value that gives it away.
  int32_t* rubyBase = &w.baseRubyTextColour;
  int32_t* rubyCur = &w.rubyTextColour;
  for (int i = 0; i < 7; ++i) rubyBase[i] = 40 + i, rubyCur[i] = 50 + i;
}

// Each command runs between two probes of the window record. The expected record is the first
// probe with the case's own changes applied, so a case needs to name just the fields that its
// command touches.
TEST(MessageTextColourTest, CommandsSetTheirFieldsAlsoDuringAReDisplay) {
  using Want = std::function<void(MessageWindow&)>;  // the expected record from the one before
  struct Case {
    const char* text;
    Want want;
  } cases[] = {
      {"\\Col(-1)", [](MessageWindow& w) { w.textColour = w.baseTextColour; }},  // ruby kept
      {"\\Col(5, -1)", [](MessageWindow& w) { w.textColour = 5, w.rubyTextColour = w.baseRubyTextColour; }},
      {"\\Col(-1, 6)", [](MessageWindow& w) { w.textColour = w.baseTextColour, w.rubyTextColour = 6; }},
      {"\\ColS(5, 9)", [](MessageWindow& w) { w.textColour = w.rubyTextColour = 5, w.shadowColour = w.rubyShadowColour = 9; }},
      {"\\ColS(-1, -1, 6)",
       [](MessageWindow& w) {
         // The one shadow argument serves both blocks, and -1 sends each back to its own base; the
         // ruby text takes the third argument instead of following the first.
         w.textColour = w.baseTextColour, w.shadowColour = w.baseShadowColour;
         w.rubyTextColour = 6, w.rubyShadowColour = w.baseRubyShadowColour;
       }},
      {"\\ColF(0x41, 12)", [](MessageWindow& w) { w.baseTextColour = 12; }},
      {"\\ColF(0x1, -2)", [](MessageWindow& w) { w.textColour = w.baseTextColour; }},
      {"\\ColF(0x1, -1)", [](MessageWindow& w) { w.textColour = w.baseTextColour = -1; }},
      {"\\ColF(0x101, 3, 4)",
       [](MessageWindow& w) { w.textColour = w.baseTextColour = 3, w.rubyTextColour = w.baseRubyTextColour = 4; }},
      {"\\ColF(0x8416, 7, 8, 9, 10)",
       [](MessageWindow& w) {
         // 0x8416 has bits 1, 2, 4, 10 and 15 set. Four of them use up the four values, and bit 15
         // takes none.
         w.backColour = w.baseBackColour = 7;
         w.shadowColour = w.baseShadowColour = 8;
         w.rubyShadowColour = 9;  // bit 15 keeps the ruby base
         w.colour5 = w.baseColour5 = 10;
       }},
      {"\\ColF(0x80, 1)", [](MessageWindow&) {}},
      // More bits than values: a bit with no value changes nothing.
      {"\\ColF(0x3, 5)", [](MessageWindow& w) { w.textColour = w.baseTextColour = 5; }},
      {"\\Shadow(4, 1, 7)",
       [](MessageWindow& w) {
         // Base and current change together here, so a later -1 would return to these new values.
         w.shadowColour = w.baseShadowColour = 4;
         w.shadowFirst = w.baseShadowFirst = 1;
         w.shadowLast = w.baseShadowLast = 7;
       }},
      {"\\ShadowR(5, 2, 3)",
       [](MessageWindow& w) {
         w.rubyShadowColour = w.baseRubyShadowColour = 5;
         w.rubyShadowFirst = w.baseRubyShadowFirst = 2;
         w.rubyShadowLast = w.baseRubyShadowLast = 3;
       }},
      {"\\FontCol(3, 1, 2, 3, 4, 5, 6, 7)", [](MessageWindow&) {}},
      {"\\DifTbl(1, 2, 3, 4, 5, 6, 7, 8, 9, 10)", [](MessageWindow&) {}},
      {"\\DifCur(1, 2, 3, 4, 5)", [](MessageWindow&) {}},
      {"\\Efc(1)", [](MessageWindow&) {}},
      {"\\EfcR(1)", [](MessageWindow&) {}},
  };
  for (const bool replay : {false, true})
    for (const Case& c : cases) {
      const std::string what = std::string(c.text) + (replay ? " re-displayed" : "");
      TextRunOptions o;
      o.replay = replay;
      o.prepare = colouredWindow;
      TextRun r = TESTrunBetweenProbes(c.text, o);
      // A fatal check ends the whole test, which keeps the probe indexing below within bounds.
      ASSERT_TRUE(r.finished()) << what << r.result.logText();
      ASSERT_EQ(r.probes.size(), 2u) << what;
      MessageWindow want = r.probes[0].record;
      c.want(want);
      const TextProbe& after = r.probes[1];
      // Comparing the whole record also catches stray writes, and for the cases with an empty
      // change it proves that nothing moved.
      EXPECT_EQ(std::memcmp(&after.record, &want, sizeof want), 0) << what;
      // Selected the task's window and ran the prologue unless re-displaying.
      EXPECT_EQ(after.window, 0) << what;
      EXPECT_EQ(after.cell, 10) << what;
      // The prologue zeroes both offsets in normal play, while a re-display skips it and leaves
      // the 3 and 7 standing.
      EXPECT_EQ(after.offset.x, replay ? 3 : 0) << what;
      EXPECT_EQ(after.offsetB.y, replay ? 7 : 0) << what;
      EXPECT_TRUE(r.draws.empty()) << what;
    }
}

TEST(MessageTextColourTest, FontColWritesOneEntryOfEveryTable) {
  // Indices 256 and -1 must write nothing. Were they wrapped to a byte, their 1s would land in
  // entries 0 and 255, which are checked below.
  TextRun r = TESTrunText("{10\n\\FontCol(3, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70)"
                          "\\FontCol(256, 1, 1, 1, 1, 1, 1, 1)\\FontCol(-1, 1, 1, 1, 1, 1, 1, 1)\n}");
  ASSERT_TRUE(r.finished()) << r.result.logText();
  for (int k = 0; k < TextPaletteCount; ++k) {
    // The values go to the tables in order: table 0 gets 0x10, table 1 gets 0x20.
    EXPECT_EQ(TextPalettes[k][3], 0x10u * static_cast<uint32_t>(k + 1)) << k;
    for (int i : {0, 2, 4, 255}) EXPECT_EQ(TextPalettes[k][i], 0u) << k << " " << i;
  }
}

}  // namespace
