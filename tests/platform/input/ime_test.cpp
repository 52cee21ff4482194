// Input-method state, compositions and the Shift-JIS text routines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/runner.h"
#include "platform/host/input_devices.h"
#include "platform/host/messages.h"
#include "platform/input/ime.h"
#include "platform/input/ime_internal.h"
#include "shared/calllog.h"
#include "app/window.h"
#include "support/input_fixture.h"

namespace {

using Ime = InputTest;

// Builds the string from the stored length, not up to a zero byte, so a wrong segmentLength fails
// the comparison too. The bytes are Shift-JIS, two for each double-byte character.
std::string seg(int s) { return std::string(ImeState.compSegments[s], static_cast<size_t>(ImeState.segmentLength[s])); }

// Sets all three wishes, then runs one IMEsync, because the wishes alone do not change ImeState.
// SyncTransitions has the same combination in its row 1, 1, 1, which ends with host text input on.
void acceptInput() {
  ImeSettings.wantEnable = ImeSettings.wantOpen = ImeSettings.wantAccept = 1;
  IMEsync();
}

// Each row attaches the main window again and then sets its wishes. A wish of -1 asks for nothing
// either way, so the last row ends with everything at 0 although no wish says 0 for enable or
// open.
TEST_F(Ime, SyncTransitions) {
  // e, o and a are the enable, open and accept wishes; the three ints are the ImeState values
  // expected once the syncs have run.
  struct Case {
    int32_t e, o, a;
    int enabled, open, accepting;
  } cases[] = {
      {0, 0, 0, 0, 0, 0},  {1, 0, 0, 1, 0, 0},  {1, 1, 0, 1, 1, 0},   {1, 1, 1, 1, 1, 1},
      {1, -1, 1, 1, 1, 1},  // accepting opens the input method
      {1, 0, 1, 1, 1, 1},   // and again every turn, whatever the open wish
      {0, 1, 1, 0, 1, 1},   // disabled: open and accepting, but no text input
      {-1, -1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.e << c.o << c.a);
    IMEattach(MainWindow);
    ImeSettings.wantEnable = c.e;
    ImeSettings.wantOpen = c.o;
    ImeSettings.wantAccept = c.a;
    // Two syncs in a row show that the state is stable. In row 1, 0, 1 the open wish and the
    // accept wish pull in opposite directions, and open must still be 1 after the second pass.
    IMEsync();
    IMEsync();
    EXPECT_EQ(ImeState.enabled, c.enabled);
    EXPECT_EQ(ImeState.isOpen, c.open);
    EXPECT_EQ(ImeState.accepting, c.accepting);
    // Host text input needs all three states at once. Row 0, 1, 1 has open and accepting at 1 but
    // enabled at 0, so it expects text input off.
    EXPECT_EQ(HOSTtextInputOn(), c.enabled && c.open && c.accepting);
    EXPECT_EQ(IMEaccepts(), c.accepting);
  }
  ImeSettings.wantAccept = 0;
  IMEsync();
  EXPECT_FALSE(HOSTtextInputOn());
  // After the detach a sync still reports 1, but reading the composition gives -1. That differs
  // from the 0 returned for a string that is merely empty.
  IMEdetach();
  EXPECT_EQ(IMEsync(), 1);
  EXPECT_EQ(IMEaccepts(), 0);
  EXPECT_EQ(IMEgetCompStr(GCS_COMPSTR, nullptr, 0), -1);
}

// A state routine returns 0 when the call goes against a wish: opening fails while wantOpen is 0
// and succeeds once it is -1. In the same way, accepting cannot be switched off while wantAccept
// is 1.
TEST_F(Ime, StateRoutinesRefuseAgainstTheWish) {
  ImeSettings.wantOpen = 0;
  EXPECT_EQ(IMEsetOpen(1), 0);
  ImeSettings.wantOpen = -1;
  EXPECT_EQ(IMEsetOpen(1), 1);
  EXPECT_EQ(IMEisOpen(), 1);
  ImeSettings.wantAccept = 1;
  EXPECT_EQ(IMEsetAccept(0), 0);
  // Both start at 9, so the zeros checked below must have been written by the call.
  uint32_t c = 9, s = 9;
  IMEgetConversion(&c, &s);
  EXPECT_EQ(c, 0u);
  EXPECT_EQ(s, 0u);
  ImeState.forcedConversion = 0x4001;
  EXPECT_EQ(IMEsync(), 1);  // forced modes have no effect
  EXPECT_EQ(IMEsetConversion(25, 0), 0);
}

// Drives the whole path: editing() queues a host text event and pump() delivers it into ImeState.
// The cursor and selection are given in characters, while ImeState counts Shift-JIS bytes.
TEST_F(Ime, CompositionSegmentsFromSelection) {
  acceptInput();
  editing("かんじ", 3);
  pump();
  // With no selected part the whole text is one segment, number 3, so only bit 3 of the mask is
  // set.
  EXPECT_EQ(ImeState.segmentMask, 1u << 3);
  EXPECT_EQ(seg(3), "\x82\xa9\x82\xf1\x82\xb6");
  // Cursor 3 in characters becomes 6, since each of the three characters takes two bytes.
  EXPECT_EQ(ImeState.cursorPos, 6);
  EXPECT_EQ(ImeState.redrawRequest, 1);
  EXPECT_EQ(ImeEventFlag, 1);
  editing("漢字を", 1, 1);  // target: the second character
  pump();
  // A selected part splits the text: what comes before it goes to segment 0, the target to 2 and
  // the rest to 4. That gives the mask 1 + 4 + 16 = 0x15.
  EXPECT_EQ(ImeState.segmentMask, (1u << 0) | (1u << 2) | (1u << 4));
  EXPECT_EQ(seg(0), "\x8a\xbf");
  EXPECT_EQ(seg(2), "\x8e\x9a");
  EXPECT_EQ(seg(4), "\x82\xf0");
  EXPECT_EQ(ImeState.cursorPos, 2);
  // There is one attribute per byte, so both bytes of a character carry the same value: 1 for the
  // target, 2 for the text around it.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ImeState.compAttr), 6), std::string("\2\2\1\1\2\2", 6));
  char buf[16];
  // The return value is the length in bytes, here three characters of two bytes. The reading
  // string is empty, which gives 0 and not an error.
  EXPECT_EQ(IMEgetCompStr(GCS_COMPSTR, buf, sizeof buf), 6);
  EXPECT_EQ(IMEgetCompStr(GCS_COMPREADSTR, buf, sizeof buf), 0);
  // Emptied.
  editing("", 0);
  // Cleared first, so the 1 expected below can only come from the empty edit: emptying a
  // composition is an event as well.
  ImeEventFlag = 0;
  pump();
  EXPECT_EQ(ImeState.segmentMask, 0u);
  EXPECT_EQ(ImeState.compStrLen, 0);
  EXPECT_EQ(ImeEventFlag, 1);
}

// Calls the splitter directly on hand-made attributes. The segment depends on what came earlier as
// well as on the attribute: a 2 goes to segment 0 at the start, to 4 after a 1 or a 3, and to 5
// after a 0.
TEST_F(Ime, SegmentTable) {
  // attrs holds one byte per byte of text; strings containing zero attributes need the explicit
  // length or they would end early. Each filled segment sets its bit, so "a", "b", "d" and "c" in
  // segments 0, 2, 4 and 5 give 1 + 4 + 16 + 32 = 0x35.
  struct Case {
    std::string text, attrs;
    std::vector<std::string> segs;  // 0..6
    uint32_t mask;
  } cases[] = {
      {"abc", std::string("\0\0\0", 3), {"", "", "", "abc", "", "", ""}, 0x08},
      {"abcd", "\2\1\3\2", {"a", "", "b", "", "d", "c", ""}, 0x35},
      {"abcd", std::string("\3\3\2\0", 4), {"", "ab", "", "", "c", "d", ""}, 0x32},
      {"abc", "\5\4\5", {"", "", "", "", "", "b", "ac"}, 0x60},
      {"ab", std::string("\0\2", 2), {"", "", "", "a", "", "b", ""}, 0x28},
      {"\x82\xa0" "b", std::string("\1\0\2", 3), {"", "", "\x82\xa0", "", "b", "", ""}, 0x14},  // a double-byte step
      {"x\x82", std::string("\0\2", 2), {"", "", "", "x", "", "\x82", ""}, 0x28},  // lone lead byte: one byte
      {"abc", std::string("\2\1\2", 3), {"a", "", "b", "", "c", "", ""}, 0x15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The rows share ImeState, so the segments, lengths and mask of the row before are wiped;
    // otherwise its text could be counted again.
    std::memset(ImeState.compSegments, 0, sizeof ImeState.compSegments);
    std::memset(ImeState.segmentLength, 0, sizeof ImeState.segmentLength);
    ImeState.segmentMask = 0;
    // Writing the composition straight into ImeState skips the host and the sync, which allows
    // inputs such as the attributes 5, 4, 5 or a lead byte with nothing after it.
    std::memcpy(ImeState.compStr, c.text.data(), c.text.size());
    ImeState.compStr[c.text.size()] = 0;
    ImeState.compStrLen = static_cast<int32_t>(c.text.size());
    std::memcpy(ImeState.compAttr, c.attrs.data(), c.attrs.size());
    ImeState.compAttrLen = static_cast<int32_t>(c.attrs.size());
    IMEsplitSegments();
    // Only segments 0 to 6 hold composition text; bit 7 of the mask marks a result string.
    for (int s = 0; s < 7; ++s) EXPECT_EQ(seg(s), c.segs[static_cast<size_t>(s)]) << s;
    EXPECT_EQ(ImeState.segmentMask, c.mask);
  }
}

// The three host events are queued together and handled by one pump. The mask must end as exactly
// 0x80: the composition's own bit is gone, while the committed text outlives the empty edit that
// follows it.
TEST_F(Ime, ResultStringSetsBitSevenAndSurvivesTheEmptyEdit) {
  acceptInput();
  editing("にほん", 3);
  commit("日本");
  editing("", 0);  // the host's empty edit after a commit
  pump();
  EXPECT_EQ(ImeState.segmentMask, 0x80u);
  EXPECT_STREQ(ImeState.resultStr, "\x93\xfa\x96\x7b");
  EXPECT_EQ(ImeState.resultStrLen, 4);
  EXPECT_EQ(ImeEventFlag, 1);
  // The sync before the next input-method message re-presented the screen.
  EXPECT_EQ(ImeState.redrawRequest, 0);
  EXPECT_FALSE(TESTcallsMatching({"DXGLflip(0,whole)"}).empty());
}

// Both the composition and the result are cut between characters, never inside one, so no lone
// lead byte is left at the end.
TEST_F(Ime, OverLongCompositionAndResultAreCutToWholeCharacters) {
  acceptInput();
  std::string text = "a";
  // The text is 1 + 110 * 2 = 221 bytes in Shift-JIS. The leading "a" puts every double-byte
  // character at an odd offset, so an even limit falls in the middle of one.
  for (int i = 0; i < 110; ++i) text += "あ";
  editing(text, 111);
  pump();
  EXPECT_EQ(ImeState.compStrLen, 199);  // "a" and 99 double-byte characters
  EXPECT_EQ(ImeState.compAttrLen, 199);
  // The cursor was given as 111 characters, past the cut, and is pulled back to the new end.
  EXPECT_EQ(ImeState.cursorPos, 199);
  EXPECT_EQ(ImeState.segmentLength[3], 199);
  commit(text);
  pump();
  EXPECT_EQ(ImeState.resultStrLen, 199);
  // Offset 197 is the lead byte of the last whole character, which fills bytes 197 and 198.
  EXPECT_EQ(static_cast<uint8_t>(ImeState.resultStr[197]), 0x82);
  ImeSettings.maxCompLength = 100000;  // the buffers still bound it
  std::string huge;
  for (int i = 0; i < 3000; ++i) huge += "あ";
  editing(huge, 0);
  pump();
  // 3000 characters would need 6000 bytes; 4096 holds exactly 2048 of them.
  EXPECT_EQ(ImeState.compStrLen, 4096);
}

// A dropped character must also be taken out of the cursor position, or the cursor would point
// past the text that was kept.
TEST_F(Ime, CharactersCp932LacksAreDropped) {
  acceptInput();
  // cursor counts characters of the host's text, wantCursor bytes of the converted text. For "a",
  // an emoji and "b", cursor 3 becomes 2 because the emoji leaves nothing behind, and 99 is
  // limited to the end.
  struct Case {
    std::string text;
    int cursor;
    std::string want;
    int wantCursor;
  } cases[] = {
      {"a\xF0\x9F\x98\x80" "b", 3, "ab", 2},
      {"a\xF0\x9F\x98\x80" "b", 2, "ab", 1},
      {"a\xF0\x9F\x98\x80" "b", 99, "ab", 2},
      {"\xEF\xBD\xB1\\~", 1, "\xB1\\~", 1},  // half-width katakana, backslash
      {"x\xC3(y", 3, "x(y", 2},              // an invalid sequence
      {"\xE8\xA1\xA8", 1, "\x95\x5C", 2},   // 表, trail byte 0x5C
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    editing(c.text, c.cursor);
    pump();
    EXPECT_EQ(std::string(ImeState.compStr, static_cast<size_t>(ImeState.compStrLen)), c.want);
    EXPECT_EQ(ImeState.cursorPos, c.wantCursor);
  }
}

TEST_F(Ime, NothingReachesThelayerWhileNotAccepting) {
  ImeSettings.wantEnable = ImeSettings.wantOpen = 1;
  ImeSettings.wantAccept = 0;
  IMEsync();
  EXPECT_FALSE(HOSTtextInputOn());
  editing("あ", 1);
  commit("い");
  // Cleared before the pump, so that a 0 afterwards proves that neither the edit nor the commit
  // raised an event.
  ImeEventFlag = 0;
  pump();
  EXPECT_EQ(ImeState.segmentMask, 0u);
  EXPECT_EQ(ImeEventFlag, 0);
  // A message already on its way when accepting stopped changes nothing either.
  std::deque<HostMsg> msgs;
  // The messages are made here by hand and passed to IMEwndProc without the pump, which imitates
  // messages that were already queued when accepting stopped.
  HOSTresetText();
  HostTextEvent ev;
  ev.utf8 = "う";
  HOSTtranslateText(ev, &msgs);
  for (HostMsg& m : msgs) {
    // Starts at 7, so the 0 expected below has to be written by IMEwndProc.
    int64_t result = 7;
    EXPECT_EQ(IMEwndProc(&m, &result), 1);  // swallowed
    EXPECT_EQ(result, 0);
  }
  EXPECT_EQ(ImeState.compStrLen, 0);
  // This message is passed on rather than swallowed, but with lParam cleared. Its bits say which
  // input-method windows to show, so the default handling is left with none to draw.
  HostMsg ctx{WM_IME_SETCONTEXT, 1, static_cast<int64_t>(0xC000000F)};
  int64_t result = 0;
  EXPECT_EQ(IMEwndProc(&ctx, &result), 0);
  EXPECT_EQ(ctx.lParam, 0);
}

// A return of 0 lets the message go on to further handling, and 1 means it was dealt with here. Of
// the two notifications, 5 is taken and asks for a redraw, while 6 goes on and leaves the state
// alone.
TEST_F(Ime, AcceptingPassesMessagesOn) {
  acceptInput();
  HostMsg m{WM_IME_STARTCOMPOSITION, 0, 0};
  int64_t result = 0;
  EXPECT_EQ(IMEwndProc(&m, &result), 0);
  HostMsg n{WM_IME_NOTIFY, 5, 0};
  EXPECT_EQ(IMEwndProc(&n, &result), 1);
  EXPECT_EQ(ImeState.redrawRequest, 1);
  HostMsg other{WM_IME_NOTIFY, 6, 0};
  // Reset, because the notification before has just set it.
  ImeState.redrawRequest = 0;
  EXPECT_EQ(IMEwndProc(&other, &result), 0);
  EXPECT_EQ(ImeState.redrawRequest, 0);
  // The calls are logged in order, so the first entry belongs to WM_IME_STARTCOMPOSITION, which is
  // 0x10D.
  EXPECT_EQ(TESTcallsMatching({"IMEwndProc"}).front(), "IMEwndProc(0x10D)");
}

TEST_F(Ime, StoppingInputDropsTheComposition) {
  acceptInput();
  editing("あ", 1);
  pump();
  // Makes sure that there is a composition to drop; without it the 0 checked after the sync would
  // prove nothing.
  ASSERT_EQ(ImeState.compStrLen, 2);
  ImeSettings.wantAccept = 0;
  IMEsync();
  EXPECT_EQ(ImeState.compStrLen, 0);
  // The text vanished without any message from the host, so the sync itself has to ask for the
  // redraw.
  EXPECT_EQ(ImeState.redrawRequest, 1);
}

// ---- text routines ----

TEST(ImeText, CharNextAndPrev) {
  // Both routines start from the same offset. Each returns the new offset and writes the bytes
  // stepped over and the screen cells, which differ only when starting inside a character: back
  // one byte, but two cells.
  struct Case {
    const char* text;
    int offset;
    int nextBytes, nextCells, prevBytes, prevCells;
  } cases[] = {
      {"", 0, 0, 0, 0, 0},
      {"ab", 2, 0, 0, 1, 1},                   // at the terminator
      {"\x82\xa0z", 0, 2, 2, 0, 0},            // on a lead byte
      {"\x82\xa0z", 2, 1, 1, 2, 2},
      {"\xB1\xB2", 1, 1, 1, 1, 1},             // half-width katakana
      {"a\x82", 1, 1, 1, 1, 1},                // a lead byte before the zero
      {"a\x82", 2, 0, 0, 1, 1},
      {"\x95\x5C\x5C", 3, 0, 0, 1, 1},         // 表 then a backslash
      {"\x95\x5C\x5C", 2, 1, 1, 2, 2},
      {"\x82\xa0", 1, 1, 1, 1, 2},             // inside a character: steps to its start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " @" << c.offset);
    // At either end of the text the routines must still write zeros, which the -1 start values
    // would reveal if they did not.
    int b = -1, cells = -1;
    EXPECT_EQ(IMEcharNext(&b, &cells, c.text, c.offset), c.offset + c.nextBytes);
    EXPECT_EQ(b, c.nextBytes);
    EXPECT_EQ(cells, c.nextCells);
    EXPECT_EQ(IMEcharPrev(&b, &cells, c.text, c.offset), c.offset - c.prevBytes);
    EXPECT_EQ(b, c.prevBytes);
    EXPECT_EQ(cells, c.prevCells);
  }
}

// Checks both directions over one text whose offsets are a 0, b 1, あ 2, c 4, い 5 and end 7. あ
// needs two cells and only one is left after "ab", so it moves to the next row.
TEST(ImeText, OffsetsAndCells) {
  // "ab" + あ + "c" + い at width 3: ab | あc | い
  const char* t = "ab\x82\xa0" "c\x82\xa2";
  // limit says where the walk stops, target how far rows may wrap. With target 2 and limit 99
  // nothing after "ab" wraps, so the column runs on to 2 + 2 + 1 + 2 = 7 in row 0.
  struct Case {
    int target, limit;
    int col, row, atEnd;
  } cases[] = {
      {0, 0, 0, 0, 0}, {2, 2, 2, 0, 0}, {4, 4, 2, 1, 0},
      {5, 5, 3, 1, 0},  // a full row wraps only before a character below the target
      {7, 7, 2, 2, 1}, {99, 99, 2, 2, 1},
      {2, 99, 7, 0, 1},  // no wrap at or after the target
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.target << "/" << c.limit);
    int col = -1, row = -1, atEnd = -1;
    IMEoffsetToCell(&col, &row, &atEnd, c.target, 3, t, c.limit);
    EXPECT_EQ(col, c.col);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(atEnd, c.atEnd);
  }
  // A cell beyond the end of its row gives the offset where the next row starts, so column 3 of
  // row 0 gives 2. A cell below the text gives the end, 7, with atEnd set.
  struct Back {
    int col, row, offset, atEnd;
  } backs[] = {{0, 0, 0, 0}, {2, 0, 2, 0}, {3, 0, 2, 0}, {0, 1, 2, 0}, {2, 1, 4, 0},
               {0, 2, 5, 0}, {2, 2, 7, 1}, {9, 9, 7, 1}};
  for (const Back& b : backs) {
    SCOPED_TRACE(testing::Message() << b.col << "," << b.row);
    int off = -1, atEnd = -1;
    // 99 lies beyond the text, so it is the terminator at offset 7 that ends the walk.
    IMEcellToOffset(&off, &atEnd, 99, 3, t, b.col, b.row);
    EXPECT_EQ(off, b.offset);
    EXPECT_EQ(atEnd, b.atEnd);
  }
  int col, row, atEnd;
  // The lone lead byte counts as one cell, which makes column 2 rather than 3, and the walk stops
  // at the zero instead of stepping over it.
  IMEoffsetToCell(&col, &row, &atEnd, 2, 3, "a\x82", 9);  // lead byte before the zero
  EXPECT_EQ(col, 2);
  EXPECT_EQ(atEnd, 1);
}

// One input goes through all three routines: the filter removes control bytes, and the two escapes
// put a backslash before "#" and "\". All of them walk by character, so a trail byte is never
// mistaken for a character of its own.
TEST(ImeText, FilterAndEscapes) {
  struct Case {
    std::string in, filtered, escaped;
  } cases[] = {
      {"a\tb\x7f" "c", "abc", "a\tb\x7f" "c"},
      {"#1\\2", "#1\\2", "\\#1\\\\2"},
      {"\x95\x5C#", "\x95\x5C#", "\x95\x5C\\#"},        // the trail byte 0x5C of 表 is no backslash
      {"\x82\x80\xA0\xB1", "\x82\x80\xB1", "\x82\x80\xA0\xB1"},  // trail 0x80 stays; a lone 0xA0 goes
      {"x\x82", "x\x82", "x\x82"},
      {"%_ ", "%_ ", "%_ "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    char out[64];
    EXPECT_EQ(IMEfilterText(out, c.in.c_str(), sizeof out), static_cast<int>(c.filtered.size()));
    EXPECT_EQ(std::string(out), c.filtered);
    EXPECT_EQ(IMEescapeInput(out, c.in.c_str(), sizeof out), static_cast<int>(c.escaped.size()));
    EXPECT_EQ(std::string(out), c.escaped);
    EXPECT_EQ(IMEescapeText(out, c.in.c_str(), sizeof out), static_cast<int>(c.escaped.size()));
    EXPECT_EQ(std::string(out), c.escaped);
  }
  // The filter only removes bytes, so its output never overtakes its input and one buffer can
  // serve as both. The literal is split because "b" would otherwise be read as another hex digit.
  char in[32] = "a\x01" "b";
  EXPECT_EQ(IMEfilterText(in, in, sizeof in), 2);  // in place
  EXPECT_STREQ(in, "ab");
}

TEST(ImeText, CapacityLimits) {
  // The input has 4099 hashes but is read only to 4094. Each becomes two bytes, 8188 in all, and
  // the terminator fills the last place of the 8189-byte buffer.
  std::string hashes(4094, '#');
  std::vector<char> out(8189, 'Z');
  EXPECT_EQ(IMEescapeInput(out.data(), (hashes + "#####").c_str(), static_cast<int>(out.size())), 8188);
  EXPECT_EQ(out[8188], 0);
  // Never a lone "\" at the end, and never past the capacity.
  char small[6];
  EXPECT_EQ(IMEescapeInput(small, "ab#c", sizeof small), 5);
  EXPECT_STREQ(small, "ab\\#c");
  EXPECT_EQ(IMEescapeInput(small, "abc##", sizeof small), 5);
  EXPECT_STREQ(small, "abc\\#");
  EXPECT_EQ(IMEescapeInput(small, "abcd#", sizeof small), 4);
  EXPECT_STREQ(small, "abcd");
  // Two characters take four bytes; half of the third would fit in the fifth, but it is left out.
  EXPECT_EQ(IMEfilterText(small, "\x82\xa0\x82\xa0\x82\xa0", sizeof small), 4);
  // The 1023-byte cut of the text escape.
  std::vector<char> big(9000);
  std::string t(1022, 'a');
  // 1022 letters and an escaped "#" would make 1024 bytes, so the pair is dropped whole. With 1021
  // letters an escaped backslash ends at exactly 1023 and is kept.
  EXPECT_EQ(IMEescapeText(big.data(), (t + "#").c_str(), static_cast<int>(big.size())), 1022);
  EXPECT_EQ(big[1021], 'a');
  EXPECT_EQ(IMEescapeText(big.data(), (t + "\x82\xa0").c_str(), static_cast<int>(big.size())), 1022);
  EXPECT_EQ(IMEescapeText(big.data(), (std::string(1021, 'a') + "\\").c_str(), static_cast<int>(big.size())), 1023);
  // Input is read to 4094 bytes; a character cut by that limit is left out.
  std::string longIn(4093, 'a');
  longIn += "\x82\xa0";
  EXPECT_EQ(IMEfilterText(big.data(), longIn.c_str(), static_cast<int>(big.size())), 4093);
  // A null input and a capacity of zero are both accepted and give length 0.
  EXPECT_EQ(IMEfilterText(big.data(), nullptr, 10), 0);
  EXPECT_EQ(IMEfilterText(big.data(), "abc", 0), 0);
  EXPECT_EQ(ImeCharClass[0x25], 2);
  EXPECT_EQ(ImeCharClass[0x5F], 4);
  EXPECT_EQ(ImeCharClass[0xFD], 0);
}

}  // namespace
