// The input-method text routines and the composition path over arbitrary
// bytes: no read or write beyond the text or the output.
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/host/input_msgs.h"
#include "platform/input/ime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A field holds at most ImeFieldTextMax bytes; longer inputs only slow the runs.
  if (size > 4096) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  const std::string z = text.c_str();  // up to the first zero
  const int outSize = size ? data[0] % 64 + 1 : 1;
  std::vector<char> out(static_cast<size_t>(outSize));
  IMEfilterText(out.data(), z.c_str(), outSize);
  IMEescapeInput(out.data(), z.c_str(), outSize);
  IMEescapeText(out.data(), z.c_str(), outSize);
  std::vector<char> big(9000);
  IMEescapeInput(big.data(), z.c_str(), static_cast<int>(big.size()));
  IMEescapeText(big.data(), z.c_str(), static_cast<int>(big.size()));
  const int len = static_cast<int>(z.size());
  // Stepping back walks from the start, so every offset of a long text would
  // make the run quadratic: both ends whole, the middle sampled.
  for (int off = 0; off <= len; off += (off < 32 || off >= len - 32) ? 1 : 29) {
    int b, c;
    IMEcharNext(&b, &c, z.c_str(), off);
    IMEcharPrev(&b, &c, z.c_str(), off);
  }
  int col, row, atEnd, off;
  IMEoffsetToCell(&col, &row, &atEnd, len / 2, size ? data[size - 1] % 8 : 0, z.c_str(), len);
  IMEcellToOffset(&off, &atEnd, len, 3, z.c_str(), col, row);

  // The same bytes as a composition and as a result from the host.
  ImeState.inputContext = &ImeState;
  ImeState.imeWindow = reinterpret_cast<WindowHandle>(&ImeState);
  ImeState.accepting = 1;
  ImeSettings.maxCompLength = size ? data[0] * 20 : 200;
  HostTextEvent ev;
  ev.utf8 = text;
  ev.cursor = size > 1 ? data[1] - 8 : 0;
  ev.selLength = size > 2 ? data[2] % 16 : 0;
  std::deque<HostMsg> msgs;
  HOSTtranslateText(ev, &msgs);
  ev.result = true;
  HOSTtranslateText(ev, &msgs);
  for (const HostMsg& m : msgs)
    if (m.message == 0x010F) IMEonComposition(m.wParam, m.lParam);
  ImeState.inputContext = nullptr;
  ImeState.imeWindow = nullptr;
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  auto add = [&](const std::string& s) { seeds.emplace_back(s.begin(), s.end()); };
  add("");
  add("abc#\\def");
  add("\x95\x5C\x5C#\x82");
  add("\xE3\x81\x82\xE3\x81\x84\xF0\x9F\x98\x80x\xC3(");
  add(std::string(4000, '#'));
  add(std::string(3000, '\x82'));
}
