// The schedule text reader over arbitrary bytes, then a window rebuild over
// what it read: it must end, keep every field it stores in range and every
// short text terminated, and match the days without reading past anything.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/simulation/planner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The text is copied so that a read past its end shows.
  std::vector<uint8_t> text(data, data + size);
  PlanRecord plan{};
  CALparsePlan(&plan, text.data(), text.size(), 0x1000000);
  for (int32_t i = 0; i < plan.entryCount; ++i) {
    const PlanEntry& e = plan.entries[i];
    if (!std::memchr(e.shortText, 0, sizeof e.shortText)) std::abort();
    if (e.date.year < 1 || e.date.year > 9999 || e.date.day < 1 || e.date.day > CALdaysInMonth(e.date) ||
        e.date.dayOfWeek > 7 || !(e.kind & PlanFromFile))
      std::abort();
  }
  // A window of three days around a date taken from the input.
  plan.dayCount = 3;
  plan.days = static_cast<PlanDay*>(std::calloc(3, sizeof(PlanDay)));
  if (!plan.days) std::abort();
  SysTime start{2005, 3, 0, 20, 0, 0, 0, 0};
  if (size >= 2) CALaddDays(&start, (data[0] | (data[1] << 8)) % 4000 - 2000);
  CALnormalize(&start);
  plan.days[0].date = start;
  plan.today.date = start;
  if (!CALbuildDays(&plan, 1)) std::abort();
  for (int d = 0; d < 3; ++d) {
    const PlanDay& day = plan.days[d];
    if (day.count < 0 || day.count > plan.entryCount || day.sixDay < 0 || day.sixDay > 5) std::abort();
    for (int k = 0; k < day.count; ++k)
      if (day.matched[k] < 0 || day.matched[k] >= plan.entryCount) std::abort();
  }
  CALclose(&plan);
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  const std::string seeds[] = {
      "// weekly and yearly\n0x400030, 2005, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, Sunday, \"\"\n"
      "0x800010 2005 1 1 0 0 0 0 0 0 0 0 \"\x8c\xb3\x93\xfa\" \"\"\n"
      "0x800012, 2005, 1, 10, 1, 0, 0, 0, 0, 0, 0, 0, \"\x90\xac\x90\x6c\", \"\"\n"
      "0x800051, 2005, 3, 20, 0, 0, 0, 0, 0, 0, 0, 0, a, \"\"\n0x800052, 2005, 9, 23, 0, 0, 0, 0, 0, 0, 0, 0, b, c\n"
      "0xA00050, 2005, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, s, \"\"\n0xA00053, 2005, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, t, \"\"\n",
      "0x140, 2005, 3, 18, 5, 9, 30, 0, 0, -1, 0x7fffffff, 4294967295, \"birthday\\n\\t\\\"x\", \"\\\\ long \\N\"\n"
      "0x45, 2005, 2, 29, 0, 0, 0, 0, 0, 0, 0, 0, dropped, x\n0x31, 2004, 2, 29, 7, 0, 0, 0, 0, 0, 0, 0, y, \"",
      "0x440, 2005, 3, 15, 2, 0, 0, 0, 0, 0, 0, 0, \"" + std::string(30, 'z') + "\x93\xfa\" \x81",
      "0x21,, 2005, 1, 31\n0x3F 2005 3 15 2 24 60 60 1000 0 0 0 \"abc\\",
  };
  for (const std::string& s : seeds) out.emplace_back(s.begin(), s.end());
}
