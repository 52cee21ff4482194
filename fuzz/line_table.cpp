// The line-table text reader over arbitrary bytes: it must end, keep eight
// words a row, and take no more rows than the text can hold.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "scene/tables/tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<int32_t> words;
  const size_t rows = TBLparseLineTable(data, size, &words);
  if (words.size() != rows * 8) std::abort();
  // Every row needs at least one byte of its own.
  if (rows > size) std::abort();
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  const std::string texts[] = {
      "1 2 3 4 5 6 7 8\n9 *\n",
      "1 2 3 4 5 6 7 8 9 10",
      "// a comment\r\n\r\n0x10, -1,, 7\r\n",
      "0x80000000 010 +5 -0x10\n",
      "08\n",
      "abc 5\n",
      "- 3\n;x,4\n",
      "0xg 4\n",
      "\x82\xA0 6 // \x82\xA0\n",
      ",5\n* *,\n",
      "4294967296 3000000000 -2147483648\n",
      "12abc\x82",
      "*,*,*,*,*,*,*,*,*\n\t//\x81",
      std::string("7 8\0 9\n", 7),
  };
  for (const std::string& t : texts) out.emplace_back(t.begin(), t.end());
}
