// The style commands of message text, from compiled message text in normal
// play and during a page re-display (where they act the same).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "msgtext_run.h"
#include "scene/text/fonts.h"
#include "scene/text/message_cmds.h"
#include "scene/text/message_window.h"
#include "scene/text/message_windows.h"
#include "scene/text/speakers.h"
#include "script/vm/vm.h"

namespace {

int32_t defaultWidth(int32_t style) {
  int32_t w = 0, h = 0;
  FNTstyleDefaults(style, &w, &h);
  return w;
}
int32_t defaultHeight(int32_t style) {
  int32_t w = 0, h = 0;
  FNTstyleDefaults(style, &w, &h);
  return h;
}

// Both blocks with metrics that are not the style's defaults, some below 1.
void styledWindow(MessageWindow& w) {
  w.style = 4, w.width = 0, w.height = -3, w.pitch = 7, w.lineHeight = 0, w.textColour = 5, w.shadowColour = 6;
  w.rubyStyle = 1, w.rubyWidth = -1, w.rubyHeight = 3, w.rubyPitch = 0, w.rubyLineHeight = 9, w.rubyTextColour = 8;
  w.baseStyle = 2, w.baseWidth = 11, w.baseTextColour = 12, w.baseShadowColour = 13;
  w.baseRubyStyle = 1, w.baseRubyTextColour = 14;
}

TEST(MessageTextStyleTest, CommandsSetTheirBlocks) {
  using Want = std::function<void(MessageWindow&)>;
  struct Case {
    const char* text;
    Want want;
    std::function<void()> setup = nullptr;
  } cases[] = {
      {"\\ms",  // the current style again, metrics of 0 or less replaced
       [](MessageWindow& w) { w.width = defaultWidth(4), w.height = w.lineHeight = defaultHeight(4); }},
      {"\\ms -1, -4;",  // a group number and the size mode in force
       [](MessageWindow& w) {
         w.style = 4;
         w.width = defaultWidth(4), w.height = w.lineHeight = defaultHeight(4);
       },
       [] { ActiveTextSizeMode = 1; }},
      {"\\ms 9, 40, 10, 11, 12, 13;",  // beyond the defaults' table: the last entry's
       [](MessageWindow& w) { w.textColour = 9, w.style = 40, w.width = 10, w.height = 11, w.pitch = 12, w.lineHeight = 13; }},
      {"\\ms 2, 7, 1, 0, -5, 1;",
       [](MessageWindow& w) {
         w.textColour = 2, w.style = 7, w.width = 1, w.height = defaultHeight(7), w.pitch = defaultWidth(7);
         w.lineHeight = 1;
       }},
      {"\\msr 6, -1;",
       [](MessageWindow& w) {
         w.rubyTextColour = 6, w.rubyStyle = 2;
         w.rubyWidth = w.rubyPitch = defaultWidth(2);
       },
       [] { ActiveTextSizeMode = 2; }},
      {"\\md -1;",  // the speaker's colours from the page's face character
       [](MessageWindow& w) {
         w.baseTextColour = w.textColour = 7;
         w.baseShadowColour = w.shadowColour = 2;
         w.baseStyle = 4, w.baseWidth = 0, w.baseHeight = -3, w.basePitch = 7, w.baseLineHeight = 0;
         w.width = defaultWidth(4), w.height = w.lineHeight = defaultHeight(4);
       },
       [] {
         PageFace[0] = 3, PageFace[1] = 1;
         VoiceCharValues[3][0] = 7, VoiceCharValues[3][1] = 2;
       }},
      {"\\md -1;",  // no character: the face number is the speaker, here without colours
       [](MessageWindow& w) {
         w.baseTextColour = w.textColour = -1;
         w.baseStyle = 4, w.baseWidth = 0, w.baseHeight = -3, w.basePitch = 7, w.baseLineHeight = 0;
         w.width = defaultWidth(4), w.height = w.lineHeight = defaultHeight(4);
       },
       [] {
         PageFace[1] = 5;
         VoiceCharValues[5][0] = VoiceCharValues[5][1] = -1;
       }},
      {"\\md -1;",  // a speaker outside the table has no colours
       [](MessageWindow& w) {
         w.baseTextColour = w.textColour = -1;
         w.baseStyle = 4, w.baseWidth = 0, w.baseHeight = -3, w.basePitch = 7, w.baseLineHeight = 0;
         w.width = defaultWidth(4), w.height = w.lineHeight = defaultHeight(4);
       },
       [] { PageFace[0] = 200; }},
      {"\\md 4, -3, 0, 9, 20, 0;",  // the base keeps the group number, the current block resolves it
       [](MessageWindow& w) {
         w.baseTextColour = w.textColour = 4;
         w.baseShadowColour = w.shadowColour = 2;
         w.baseStyle = -3, w.baseWidth = 0, w.baseHeight = 9, w.basePitch = 20, w.baseLineHeight = 0;
         w.style = 4, w.width = defaultWidth(4), w.height = 9, w.pitch = 20, w.lineHeight = defaultHeight(4);
       },
       [] {
         ActiveTextSizeMode = 1;
         PageFace[0] = 3;
         VoiceCharValues[3][0] = 7, VoiceCharValues[3][1] = 2;
       }},
      {"\\mdr -1, 5, 1, 2, 0, 4;",  // a negative colour keeps the base ruby colour
       [](MessageWindow& w) {
         w.rubyTextColour = w.baseRubyTextColour;
         w.baseRubyStyle = w.rubyStyle = 5;
         w.baseRubyWidth = w.rubyWidth = 1, w.baseRubyHeight = w.rubyHeight = 2;
         w.baseRubyPitch = 0, w.rubyPitch = defaultWidth(5), w.baseRubyLineHeight = w.rubyLineHeight = 4;
       }},
      {"\\mdr 3;",
       [](MessageWindow& w) {
         w.rubyTextColour = w.baseRubyTextColour = 3;
         w.baseRubyStyle = 1, w.baseRubyWidth = -1, w.baseRubyHeight = 3, w.baseRubyPitch = 0, w.baseRubyLineHeight = 9;
         w.rubyWidth = w.rubyPitch = defaultWidth(1);
       }},
      {"\\m",  // colour and style kept, pitch and line height back to the defaults
       [](MessageWindow& w) { w.pitch = defaultWidth(4), w.lineHeight = defaultHeight(4); }},
      {"\\m 2, 7;",
       [](MessageWindow& w) { w.textColour = 2, w.style = 7, w.pitch = defaultWidth(7), w.lineHeight = defaultHeight(7); }},
      {"\\mr -1, -6;",
       [](MessageWindow& w) { w.rubyStyle = 6, w.rubyPitch = defaultWidth(6), w.rubyLineHeight = defaultHeight(6); }},
  };
  for (const bool replay : {false, true})
    for (const Case& c : cases) {
      const std::string what = std::string(c.text) + (replay ? " re-displayed" : "");
      TextRunOptions o;
      o.replay = replay;
      o.probe = true;
      o.prepare = styledWindow;
      o.setup = c.setup;
      // A command without arguments takes the text after it as its
      // arguments' end, so it stands last in the block.
      const bool last = std::strchr(c.text, ' ') == nullptr;
      TextRun r = TESTrunText("{10\nA" + std::string(c.text) + (last ? "\n}" : "B\n}"), o);
      ActiveTextSizeMode = 0;
      ASSERT_TRUE(r.finished()) << what << r.result.logText();
      ASSERT_EQ(r.probes.size(), last ? 1u : 2u) << what;
      MessageWindow want = r.probes[0].record;
      c.want(want);
      const MessageWindow& got = last ? MessageWindowTable[0] : r.probes[1].record;
      EXPECT_EQ(std::memcmp(&got, &want, sizeof want), 0) << what;
      if (!last) {
        EXPECT_EQ(r.probes[1].offset.x, replay ? 3 : 0) << what;
      }
    }
}

TEST(MessageTextStyleTest, TextWaitTakesThePagesDefaultAndRestartsTheTyping) {
  struct Case {
    const char* text;
    int32_t read;
    int32_t want;
  } cases[] = {
      {"\\TextWait(-1)", 0, 11},
      {"\\TextWait(-1)", 1, 22},
      {"\\TextWait(0)", 1, 0},
      {"\\TextWait(40)", 0, 40},
  };
  for (const bool replay : {false, true})
    for (const Case& c : cases) {
      const std::string what = std::string(c.text) + (c.read ? " read" : "") + (replay ? " re-displayed" : "");
      TextRunOptions o;
      o.replay = replay;
      o.setup = [&] {
        DefaultCharWaits[0] = 11, DefaultCharWaits[1] = 22;
        PageRead = c.read;
      };
      o.prepare = [](MessageWindow& w) { w.charWait = 99; };
      TextRun r = TESTrunBetweenProbes(c.text, o);
      ASSERT_TRUE(r.finished()) << what << r.result.logText();
      ASSERT_EQ(r.probes.size(), 2u) << what;
      EXPECT_EQ(r.probes[1].record.charWait, c.want) << what;
      EXPECT_EQ(r.probes[1].cellWait, 0) << what;  // the probe left 77
    }
}

}  // namespace
