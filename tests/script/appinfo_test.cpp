// The application-information table read and written through registers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shared/appinfo.h"
#include "script/commands/appinfo_cmds.h"
#include "app/window.h"
#include "shared/cp932.h"
#include "shared/registers.h"
#include "support/engine_fixture.h"

namespace {

class AppInfoTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    APPsetDefaults();
  }
  static void putText(int reg, const std::string& s) { std::memcpy(REGbytes(reg), s.c_str(), s.size() + 1); }
  static std::string text(int reg) { return std::string(reinterpret_cast<const char*>(REGbytes(reg))); }
};

TEST_F(AppInfoTest, DefaultsAndValues) {
  EXPECT_STREQ(APPtitle(), AppGameTitle);
  GetAppInfo(100, 64, 0x100);
  EXPECT_EQ(text(100), "%s Ver.%d.%02d");
  GetAppInfo(200, 64, 0x101);
  EXPECT_EQ(text(200), AppGameTitle);
  GetAppInfo(300, 1, 0x102);
  EXPECT_EQ(RegisterFile[300], 1);
  RegisterFile[301] = 77;
  GetAppInfo(301, 1, 0x103);
  EXPECT_EQ(RegisterFile[301], 0);
  GetAppInfo(302, 4, 0x500);
  EXPECT_EQ(text(302), "%s");
}

TEST_F(AppInfoTest, ReadTable) {
  struct Case {
    const char* title;  // stored as key 0 (engine encoding)
    int cells;
    const char* expect;
  } cases[] = {
      {"ABCDEFGHIJ", 2, "ABCDEFG"},               // 7 bytes and the zero
      {"ABCDEF\x82\xA0Z", 2, "ABCDEF"},           // the seventh byte would start a character
      {"ABCDE\x82\xA0Z", 2, "ABCDE\x82\xA0"},     // the character ends at byte 7
      {"\x81\x81\x81\x81", 1, "\x81\x81"},        // a trail byte in the lead range
      {"AB", 1, "AB"},
      {"ABC", 1, "ABC"},
      {"ABCD", 1, "ABC"},
  };
  for (const auto& c : cases) {
    putText(10, c.title);
    SetAppInfo(0, 10);
    std::memset(REGbytes(1000), 0x55, 64);
    GetAppInfo(1000, c.cells, 0);
    EXPECT_EQ(text(1000), c.expect) << c.title;
    // Nothing is written past the registers given.
    EXPECT_EQ(REGbytes(1000)[4 * c.cells], 0x55) << c.title;
  }
}

TEST_F(AppInfoTest, NothingHappensForUnknownKeysAndNegativeRegisters) {
  RegisterFile[5] = 99;
  GetAppInfo(5, 1, 0x999);
  GetAppInfo(-1, 4, 0);
  GetAppInfo(5, 0, 0);
  GetAppInfo(5000, 4, 0);
  EXPECT_EQ(RegisterFile[5], 99);
  SetAppInfo(0x999, 5);
  SetAppInfo(0x102, -1);
  GetAppInfo(6, 1, 0x102);
  EXPECT_EQ(RegisterFile[6], 1);
  SetAppInfo(0x102, 5);
  GetAppInfo(6, 1, 0x102);
  EXPECT_EQ(RegisterFile[6], 99);
}

TEST_F(AppInfoTest, RegisterFileEndIsRespected) {
  // A read near the end fills only what is left of the file.
  GetAppInfo(4999, 8, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(REGbytes(4999)), 3), std::string(AppGameTitle, 3));
  // A store from the last register with no terminator reads no further.
  std::memcpy(REGbytes(4999), "WXYZ", 4);
  SetAppInfo(0x200, 4999);
  GetAppInfo(100, 8, 0x200);
  EXPECT_EQ(text(100), "WXYZ");
}

TEST_F(AppInfoTest, LongTextsAreCutAtACharacter) {
  std::string s(254, 'a');
  s += "\x82\xA0";  // a character across bytes 255 and 256
  putText(10, s);
  SetAppInfo(0x200, 10);
  GetAppInfo(200, 100, 0x200);
  EXPECT_EQ(text(200), std::string(254, 'a'));
}

TEST_F(AppInfoTest, KeyZeroRetitlesTheWindow) {
  ASSERT_EQ(WINcreateMain(nullptr, nullptr, 0), 1);
  EXPECT_EQ(TESTvideo().title(), HOSTtoUtf8(AppGameTitle));
  putText(10, "\x83\x51\x81\x5B\x83\x80");  // ゲーム
  SetAppInfo(0, 10);
  EXPECT_EQ(TESTvideo().title(), "ゲーム");
}

}  // namespace
