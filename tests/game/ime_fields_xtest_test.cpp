// The text-input fields on the SDL backend under a private Xvfb server:
// letters typed through XTest reach the active field with no input-method
// daemon; with no field active, text input is off and the keys reach only
// the virtual buttons.
#include "support/xvfb_fixture.h"

#if defined(QARN_HAVE_XTST)
#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/adventure/ime_fields.h"
#include "platform/host/input_devices.h"
#include "platform/input/input.h"
#include "script/vm/vm.h"

namespace {

void imm(const std::vector<int32_t>& args) {
  ValueStack.count = 0;
  for (int32_t v : args) SCRpush(SCRmakeOperand(OpInt, static_cast<uint32_t>(v)));
  ArgFrame frame{0, static_cast<int>(args.size()), 0, 0, 0};
  ValueStack.count = 0;
  EXEIMMCtrl(&frame);
}

class XvfbField : public XvfbInput {
 protected:
  // Taps a key and runs frames (editing the field when `edit`) until
  // `done`, at most a second.
  template <typename Done>
  void tap(KeySym sym, Done done, bool edit = true) {
    send(sym, true);
    send(sym, false);
    for (int i = 0; i < 100 && !done(); ++i) {
      SDL_Delay(10);
      pump();
      INPupdate();
      if (edit) IMEeditField(ImeExitReturn, -1, -1);
    }
  }
};

TEST_F(XvfbField, TypedLettersArriveInTheActiveField) {
  std::memset(ImeFieldText, 0, sizeof ImeFieldText);
  std::memset(ImeCaret, 0, sizeof ImeCaret);
  imm({-1, 0});
  imm({-1, 0x11, 1});
  imm({-1, 0x31, 1});
  imm({-1, 0x80, 0, -1, 20, 20, 0, 8, 16, 16, 16, -1, -1, -1, -1, 0});
  imm({-1, 0x91, 0});
  IMEsync();
  ASSERT_TRUE(HOSTtextInputOn());
  IMEeditField(ImeExitReturn, -1, -1);  // the activation's one-frame key block
  for (KeySym sym : {XK_q, XK_a}) {
    const size_t before = std::strlen(ImeFieldText[0]);
    tap(sym, [&] { return std::strlen(ImeFieldText[0]) > before; });
  }
  EXPECT_EQ(std::string(ImeFieldText[0]), "qa");
  EXPECT_EQ(ImeCaret[0].column, 2);
}

TEST_F(XvfbField, WithoutAFieldTheKeysReachOnlyTheButtons) {
  imm({-1, 0});
  imm({-1, 0x93});
  IMEsync();
  EXPECT_FALSE(HOSTtextInputOn());
  ImeState.segmentMask = 0;
  // Z is a letter and the confirm button; Down moves through menus.
  bool seenZ = false, seenDown = false;
  tap(XK_z, [&] { return seenZ = seenZ || (InputState.buttonsPressed & (1u << 4)); }, false);
  tap(XK_Down, [&] { return seenDown = seenDown || (InputState.buttonsPressed & (1u << 3)); }, false);
  EXPECT_TRUE(seenZ);
  EXPECT_TRUE(seenDown);
  EXPECT_EQ(ImeState.segmentMask & 0x80, 0u);
  EXPECT_EQ(ImeState.resultStrLen, 0);
}

}  // namespace
#endif
