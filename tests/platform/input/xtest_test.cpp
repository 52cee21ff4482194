// The SDL backend under a private Xvfb server: keys sent through XTest reach
// the per-frame input and, with text input on, arrive as a result string.
#include <gtest/gtest.h>

#include "support/xvfb_fixture.h"

#if defined(QARN_HAVE_XTST)
#include <SDL.h>

#include <string>

#include "platform/input/input.h"

namespace {

TEST_F(XvfbInput, KeyPressReachesTheNextFrame) {
  INPupdate();
  send(XK_Return, true);
  bool seen = false;
  for (int i = 0; i < 100 && !seen; ++i) {
    SDL_Delay(10);
    pump();
    INPupdate();
    seen = (InputState.buttonsPressed & (1u << 4)) != 0;
  }
  send(XK_Return, false);
  EXPECT_TRUE(seen);
}

TEST_F(XvfbInput, TypedLettersArriveAsAResult) {
  ImeSettings = {1, 1, 1, 200};
  IMEsync();
  ASSERT_TRUE(IMEaccepts());
  // Each result replaces the last, so the letters go one at a time.
  std::string got;
  for (KeySym sym : {XK_q, XK_a}) {
    ImeState.segmentMask = 0;
    send(sym, true);
    send(sym, false);
    for (int i = 0; i < 100 && !(ImeState.segmentMask & 0x80); ++i) {
      SDL_Delay(10);
      pump();
    }
    got += std::string(ImeState.resultStr, static_cast<size_t>(ImeState.resultStrLen));
  }
  EXPECT_EQ(got, "qa");
}

}  // namespace
#endif
