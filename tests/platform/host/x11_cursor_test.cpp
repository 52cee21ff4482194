// The SDL2 backend's cursors on a real X server (the suite runs under
// xvfb-run): a colour cursor made from a file's frames, the system arrow,
// none, and an animated cursor's frames as the clock moves on.
#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/host/sdl_backend.h"
#include "platform/input/cursor_file.h"
#include "support/cursor_writer.h"
#include "support/engine_fixture.h"

namespace {

HostCursor twoFrames() {
  AniTSpec spec;
  for (int side : {8, 16}) {
    CurTImage im;
    im.width = im.height = side;
    im.hotX = im.hotY = 3;
    im.pixels.assign(static_cast<size_t>(side) * side, 0xFF3060C0u);
    spec.frames.push_back(CURTencode({im}));
  }
  spec.displayRate = 6;  // 100 ms
  const std::vector<uint8_t> file = ANITencode(spec);
  HostCursor c;
  EXPECT_EQ(INPparseCursor(file.data(), file.size(), &c), 1);
  return c;
}

TEST(X11CursorTest, ColourCursorsArrowAndNone) {
  TESTresetEngine();
  ASSERT_TRUE(HOSTstart(false));
  ASSERT_FALSE(HOSTisHeadless()) << "no X server: run this suite under xvfb-run";
  Video& v = HOSTvideo();
  ASSERT_TRUE(v.create("cursor", 800, 600));
  v.show(true);
  const uint32_t handle = v.loadCursor(twoFrames());
  v.setCursor(handle);
  SDL_Cursor* first = SDL_GetCursor();
  EXPECT_NE(first, SDL_GetDefaultCursor());
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  v.tickCursor(1000);
  v.tickCursor(1100);
  SDL_Cursor* second = SDL_GetCursor();
  EXPECT_NE(second, first);
  v.tickCursor(1200);
  EXPECT_EQ(SDL_GetCursor(), first);  // made once per frame
  v.setCursor(0);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  v.setCursor(Video::VideoArrowCursor);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  EXPECT_NE(SDL_GetCursor(), first);
  // A new load frees the old frames while one of them may be current.
  v.setCursor(handle);
  v.loadCursor(twoFrames());
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  HOSTstop();
}

}  // namespace
