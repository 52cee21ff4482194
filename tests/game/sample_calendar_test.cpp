// The sample's schedule file through EvtCtrl: a week of 2005 with its
// six-day names, the birthday and the equinox holiday with its substitute.
#include <gtest/gtest.h>

#include <string>

#include "support/script_harness.h"

namespace {

// Lets a script query seven days in a row, each into its own block of eight registers, and
// compares every block with the expected date, six-day index, class bits and names. regText
// unpacks a name from two registers, low byte first, and stops at a zero byte or after eight
// bytes.
std::string regText(const ScriptRunResult& r, int reg) {
  std::string s;
  for (int k = reg; k < reg + 2; ++k)
    for (int b = 0; b < 4; ++b) {
      const char c = static_cast<char>((static_cast<uint32_t>(r.reg(k)) >> (8 * b)) & 0xFF);
      if (!c) return s;
      s += c;
    }
  return s;
}

TEST(SampleCalendar, AWeekOfMarch2005) {
  const std::string schedule = TESTsampleFile("Dat/AS_PlanS");
  ASSERT_FALSE(schedule.empty());
  ScriptRunOptions o;
  const ScriptRunResult r = TESTrunScripts({{"_system.zjs", R"(:main
EvtCtrl 0
@300 = 0
:day
EvtCtrl 0x42, 1000 + @300 * 8, 0xF06
EvtCtrl 0x40, -1, 0, 0, 1, 0
@300 = @300 + 1
If @300 < 7, "day"
:idle
Wait 1000
Jump "idle"
)"},
                                            {"Dat/AS_PlanS", schedule}},
                                           o);
  ASSERT_TRUE(r.started) << r.logText();
  const char* weekdays[7] = {"\x89\xCE", "\x90\x85", "\x96\xD8", "\x8B\xE0", "\x93\x79", "\x93\xFA", "\x8C\x8E"};
  const char* sixDays[6] = {"\x90\xE6\x8F\x9F", "\x97\x46\x88\xF8", "\x90\xE6\x95\x89",
                            "\x95\xA7\x96\xC5", "\x91\xE5\x88\xC0", "\x90\xD4\x8C\xFB"};
  // Entry k belongs to 15 + k March, so the nonzero ones are the 18th, 20th and 21st.
  const uint32_t classBits[7] = {0, 0, 0, 0x100000, 0, 0xC00000, 0xA00000};
  for (int k = 0; k < 7; ++k) {
    const int at = 1000 + 8 * k;
    EXPECT_EQ(r.reg(at), 3) << k;
    EXPECT_EQ(r.reg(at + 1), 15 + k);
    EXPECT_EQ(r.reg(at + 2), k % 6) << "six-day index of 03-" << 15 + k;
    EXPECT_EQ(static_cast<uint32_t>(r.reg(at + 3)), classBits[k]) << "class bits of 03-" << 15 + k;
    EXPECT_EQ(regText(r, at + 4), weekdays[k]);
    // Four bytes fill this register, so the name ends only if the next one starts with a zero
    // byte.
    EXPECT_EQ(regText(r, at + 5), sixDays[k % 6]);
  }
}

}  // namespace
