/*
 * Runs message text against a window record and cell written straight into the engine's tables
 * once the script has started, and collects the texts drawn. The global text state is set back
 * both before the setup and after the run, so that runs do not affect each other. Test callbacks
 * are placed around the frames, and button input goes in as host key messages.
 */
#include "msgtext_script.h"

#include <cstring>

#include "compositor/ext_halve.h"
#include "platform/host/input_msgs.h"
#include "platform/input/input.h"
#include "platform/input/input_live.h"
#include "platform/input/message_keys.h"
#include "scene/text/faces.h"
#include "scene/text/message_cmds.h"
#include "scene/text/message_window.h"
#include "scene/text/message_windows.h"
#include "scene/text/speakers.h"
#include "scene/text/text_draw.h"
#include "scene/text/text_settings.h"
#include "scene_run.h"
#include "support/scene_fixture.h"
#include "support/surface_fixture.h"
#include "script/vm/page_words.h"
#include "script/vm/vm.h"
#include "shared/play_mode.h"

std::vector<TextDraw>& TESTtextDraws() {
  static std::vector<TextDraw> d;
  return d;
}

void TESTresetTextState() {
  std::memset(FaceModeTable, 0, sizeof FaceModeTable);
  std::memset(FaceConvTable, 0, sizeof FaceConvTable);
  std::memset(VoiceCharIds, 0, sizeof VoiceCharIds);
  std::memset(VoiceCharFlags, 0, sizeof VoiceCharFlags);
  std::memset(VoiceCharValues, 0, sizeof VoiceCharValues);
  std::memset(VoiceCharNames, 0, sizeof VoiceCharNames);
  std::memset(VoiceSettings, 0, sizeof VoiceSettings);
  std::memset(SeKeyWaitValues, 0, sizeof SeKeyWaitValues);
  std::memset(VoiceMask, 0, sizeof VoiceMask);
  std::memset(PageArgs, 0, sizeof PageArgs);
  SeKeyWaitMask = 0;
  VoiceMaskActive = 0;
  PageFace[0] = PageFace[1] = 0;
  // Not everything rests at zero: this state starts at 1 and CurrentPage at -1.
  PageTextState = 1;
  PageKind = 0;
  ReplayPageGroup = 0;
  CurrentPage = -1;
  PageRead = 0;
  PlayModeFlags = 0;
  SkipActive = 0;
  DefaultCharWaits[0] = DefaultCharWaits[1] = 0;
  VoiceWaitWords[0] = VoiceWaitWords[1] = 0;
  TextSmoothOff = ActiveTextSmoothOff = 0;
  TextSizeMode = 0;
  TextDrawOffset = TextDrawOffsetB = {0, 0};
  MsgCursorCellCount = 0;
  MsgKeyState = MsgKeyStateDefault;
  std::memcpy(MsgKeyCodes, MsgKeyCodeDefaults, sizeof MsgKeyCodes);
}

ScriptRunResult TESTrunTextScript(const TextScript& run) {
  TESTtextDraws().clear();
  TextDrawHook = [](const char* text, const MessageWindow& w, int scale) {
    TESTtextDraws().push_back({text, w.penX, w.penY, w.style, w.textColour, w.shadowColour, scale});
  };
  ScriptRunOptions o;
  o.frames = run.frames;
  o.afterStart = [&] {
    // The reset comes first because the setup below builds on it; the start callback runs later
    // and can change what either of them wrote.
    TESTresetTextState();
    InputLive.focused = true;
    TESTbutton(4, false);  // keys a run before left down
    TESTbutton(5, false);
    TESTsolidSurface(TextSurface, 200, 100, TextKey);
    CellRecord* c = TESTmakeCell(TextCell, TextSurface, 0, 0);
    c->colourKey = TextKey;
    if (run.smooth) c->effectKind = 18;
    MessageWindow& w = MessageWindowTable[0];
    w.cellId = TextCell;
    w.pitch = w.width = 16;
    w.lineHeight = w.height = 20;
    w.rubyPitch = 8;
    w.rubyLineHeight = 10;
    ReplayWindowCell = TextCell;
    if (run.start) run.start();
    if (run.replay) TESTreplayUntilDebugT();
    if (run.before) run.before(0);
  };
  o.afterFrame = [&](int f) {
    if (run.after) run.after(f);
    InputLive.focused = true;
    // Input for frame f + 1 goes in as soon as frame f is over, since before(0) already ran at the
    // start. The callback is therefore also called once after the last frame.
    if (run.before) run.before(f + 1);
  };
  const std::string body = ":main\n" + run.lines + (run.replay ? "\nDebugT 0" : "") + "\n@100 = 1\n" + SceneIdle;
  ScriptSources sources = run.files;
  // Replaces a _system.zjs given in run.files, so the body built here is the one used.
  sources["_system.zjs"] = body;
  ScriptRunResult r = TESTrunScripts(sources, o);
  TextDrawHook = nullptr;
  // Read before the reset, which zeroes PlayModeFlags. If the bit is still set, the re-display
  // never ended and ReplayTask has to be released here.
  const bool replayed = (PlayModeFlags & 2) != 0;
  TESTresetTextState();
  if (replayed) ReplayTask = -1;
  return r;
}

void TESTbutton(int button, bool down) {
  // Any button other than 5 is sent as Return, so pass only 4 or 5.
  const int scancode = button == 5 ? 27 : 40;  // X gives button 5, Return button 4
  INPtakeMessage(HOSTkeyMsg(scancode, HOSTscancodeVirtualKey(scancode), down, false, false));
}

uint32_t TESTtextPixel(int x, int y) { return TESTrow(TextSurface, y)[x]; }
