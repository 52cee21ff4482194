// Free data tables over their functions: the text-table loader, creation,
// element addresses and the curve fills.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compositor/table_store.h"
#include "game/simulation/free_data.h"
#include "script/vm/cells.h"
#include "support/engine_fixture.h"
#include "support/geometry_fixture.h"

namespace {

// Tables live in the global TableStore, so its slots are cleared before and after each test. A
// derived SetUp has to call this one first, or the table it creates would be wiped.
class FreeData : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    TESTclearTables();
  }
  void TearDown() override {
    TESTclearTables();
    EngineTest::TearDown();
  }
};

int32_t word(int slot, size_t k) {
  // k counts 32-bit words from the start of the block: word 0 is the caller's number, 1 the
  // element size in bytes, 2 the number of dimensions n, then come the n dimensions and the
  // elements. The slot must hold a block, as nothing is checked here.
  int32_t v;
  std::memcpy(&v, TableStore[slot].block + 4 * k, 4);
  return v;
}
float real(int slot, size_t k) {
  float v;
  std::memcpy(&v, TableStore[slot].block + 4 * k, 4);
  return v;
}
// The words after the header.
std::vector<int32_t> elements(int slot) {
  // With one dimension the header is 3 + 1 words, so the elements start at word 4. The end comes
  // from the stored size, which counts the header too.
  const size_t head = 3 + static_cast<size_t>(word(slot, 2));
  std::vector<int32_t> out;
  for (size_t k = head; k < TableStore[slot].size / 4; ++k) out.push_back(word(slot, k));
  return out;
}
// Float columns are compared as raw bits, so one integer list can hold the expected words of a
// mixed row.
int32_t bitsOf(float f) {
  int32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

uint8_t* readText(int slot, const std::string& text, const char* format, std::vector<int32_t> dims) {
  // dims is a copy, so the last dimension that the loader writes back is lost; tests that check it
  // call FDBreadText directly.
  return FDBreadText(slot, reinterpret_cast<const uint8_t*>(text.data()), text.size(), 5, format,
                     static_cast<int32_t>(dims.size()), dims.data());
}

TEST_F(FreeData, TextTablesReadTheirColumnsRowsAndFields) {
  struct Case {
    const char* what;
    std::string text;
    const char* format;
    std::vector<int32_t> expect;  // element words; the header's n is 1
  };
  // Expected words are listed row after row. In the hex case 08 fills two columns, and the star
  // and the two columns missing from the second row repeat 5, 0 and 8 from above. A %10s column
  // takes 10 bytes rounded up to 12, hence three zero words between 7 and 1.5. -2147483649 wraps
  // in 32 bits to 2147483647.
  const Case cases[] = {
      {"comma-and-blank and blank-only separators; a short line takes the rest from above",
       "7, 8, 9\n7 8 9\n1, 2\n", "%d %d %d", {7, 8, 9, 7, 8, 9, 1, 2, 9}},
      {"hex, 08 as 0 then 8, a star, a comment and a comment line", "5, 0x1F, 08\n*, -3, // note\n// only\n",
       "%d,%d,%d,%d", {5, 31, 0, 8, 5, -3, 0, 8}},
      {"above INT32_MAX unsigned, past it all ones, signs", "0xFFFFFFFF 4294967296 -2147483649 +7\n",
       "%d%d%d%d", {-1, -1, 2147483647, 7}},
      {"CR LF ends lines as LF does", "7, 8, 9\r\n1, 2\r\n", "%d %d %d", {7, 8, 9, 1, 2, 9}},
      {"an unfinished last row is not counted", "1 2 3\n4 5", "%d %d %d", {1, 2, 3}},
      {"a star in the first row gives 0; line ends inside the first row", "* 4\n\n 6\n", "%d %d %d", {0, 4, 6}},
      {"a field that is not a number stores 0 and is passed over", "abc 5 x.5\n1 2 3\n", "%d %d %f",
       {0, 5, 0, 1, 2, bitsOf(3.0f)}},
      {"floats read without locale, a leading + taken", "+1.5 -2.25e1\n", "%f %F", {bitsOf(1.5f), bitsOf(-22.5f)}},
      {"string columns take whole words and stay zero; %s and %5d are no columns",
       "7, \"a,\\\"b\", 1.5\n8 bare\\,x, -2\n", "%d %10s %s %5d %f",
       {7, 0, 0, 0, bitsOf(1.5f), 8, 0, 0, 0, bitsOf(-2.0f)}},
      {"a text whose only row is unfinished gives no rows", "4 5", "%d %d %d", {}},
      {"a lead byte at the very end stops in a comment and a string", "1 \"\x82", "%d %4s", {1, 0}},
      {"a zero byte ends the text", std::string("1 2\n\0 3 4\n", 10), "%d %d", {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The only dimension is also the last, so the 0 passed in is replaced by the number of rows.
    std::vector<int32_t> dims{0};
    ASSERT_NE(FDBreadText(1, reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size(), 5, c.format, 1,
                          dims.data()),
              nullptr);
    EXPECT_EQ(elements(1), c.expect);
    // Word 1 is in bytes, so a quarter of it is the words per row. The check also holds for a text
    // without finished rows, which still gives a block, with dimension 0.
    const int32_t width = word(1, 1) / 4;
    EXPECT_EQ(dims[0] * width, static_cast<int32_t>(c.expect.size()));
    EXPECT_EQ(word(1, 3), dims[0]);
  }
}

TEST_F(FreeData, TheLastDimensionComesFromTheRowsAndTheLastRowRepeats) {
  std::string text;
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 16; ++c) text += std::to_string(r * 100 + c) + (c < 15 ? ", " : "\n");
  }
  // Ten rows spread over a first dimension of 4 need a last dimension of 3, which makes 12
  // elements; the two extra ones are filled from the last row.
  std::vector<int32_t> dims{4, 0};
  ASSERT_NE(FDBreadText(2, reinterpret_cast<const uint8_t*>(text.data()), text.size(), 9,
                        "%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d", 2, dims.data()),
            nullptr);
  EXPECT_EQ(dims[1], 3);
  EXPECT_EQ(elements(2).size(), 12u * 16);
  // 12 rows of 64 bytes, two dimension words and the 12 fixed bytes: 768 + 8 + 12 = 788.
  EXPECT_EQ(TableStore[2].size, (12u * 16 + 2) * 4 + 12);
  EXPECT_EQ(word(2, 0), 9);
  EXPECT_EQ(word(2, 1), 64);
  EXPECT_EQ(word(2, 2), 2);
  EXPECT_EQ(word(2, 3), 4);
  EXPECT_EQ(word(2, 4), 3);
  for (int32_t i1 : {0, 2}) {
    // The first index runs fastest: (3, 0) is row 3 and (3, 2) is row 3 + 4 x 2 = 11.
    const int32_t at[2] = {3, i1};
    const uint8_t* e = FDBelementAddress(2, at);
    ASSERT_NE(e, nullptr);
    int32_t first;
    std::memcpy(&first, e, 4);
    EXPECT_EQ(first, i1 == 0 ? 300 : 900);  // rows 10 and 11 are copies of row 9
  }
}

TEST_F(FreeData, TheLoaderRefusesWhatItCannotLayOut) {
  std::string many;
  for (int k = 0; k < 1025; ++k) many += "%d";
  struct Case {
    const char* what;
    std::string text;
    std::string format;
    std::vector<int32_t> dims;
  };
  // In the last case one row would be padded to 2^30 elements of 4 bytes, which is 4 GiB.
  const Case refused[] = {
      {"n = 0", "1\n", "%d", {}},
      {"a zero dimension before the last", "1\n", "%d", {0, 0}},
      {"a negative one", "1\n", "%d", {-3, 0}},
      {"more than 1024 columns", "1\n", many, {0}},
      {"no column at all", "1\n", "%s %x", {0}},
      {"more rows than a table may hold", "1\n", "%d", {1 << 30, 0}},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    // An old table goes into the slot first, so the null block afterwards shows that a refusal
    // drops what was there.
    TESTsetTable(3, std::vector<uint8_t>(16, 1));
    std::vector<int32_t> dims = c.dims;
    EXPECT_EQ(FDBreadText(3, reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size(), 0, c.format.c_str(),
                          static_cast<int32_t>(dims.size()), dims.data()),
              nullptr);
    EXPECT_EQ(TableStore[3].block, nullptr);  // as a failed allocation leaves it
  }
  // An empty text loads nothing and keeps the slot.
  TESTsetTable(3, std::vector<uint8_t>(16, 1));
  EXPECT_EQ(readText(3, "", "%d", {0}), nullptr);
  EXPECT_EQ(readText(3, "  // nothing\n\n", "%d", {0}), nullptr);
  EXPECT_NE(TableStore[3].block, nullptr);
}

TEST_F(FreeData, CreateLaysOutTheHeaderAndAddressesRunFirstIndexFastest) {
  const int32_t dims[3] = {2, 3, 4};
  // The element size 5 is rounded up to whole words, so an element takes 8 bytes. The 2 x 3 x 4
  // elements then start after a header of 12 + 3 x 4 = 24 bytes.
  uint8_t* b = FDBcreate(4, 7, 5, 3, dims);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(TableStore[4].size, 8u * 24 + 4 * 3 + 12);
  for (size_t k = 0; k < 6; ++k) EXPECT_EQ(word(4, k), (std::vector<int32_t>{7, 8, 3, 2, 3, 4}[k]));
  const int32_t origin[3] = {0, 0, 0}, last[3] = {1, 2, 3}, second[3] = {1, 0, 0};
  EXPECT_EQ(FDBelementAddress(4, origin), b + 24);
  EXPECT_EQ(FDBelementAddress(4, second), b + 24 + 8);
  // 1 + 2 x 2 + 6 x 3 = 23, the last of the 24 elements.
  EXPECT_EQ(FDBelementAddress(4, last), b + 24 + 8 * 23);
  // Each set has one index below 0 or equal to its dimension. Checking only the combined offset
  // would let (2, 0, 0) through as element 2, so the indices must be checked one by one.
  for (const auto& bad : {std::vector<int32_t>{2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {-1, 0, 0}, {0, 0, -1}})
    EXPECT_EQ(FDBelementAddress(4, bad.data()), nullptr);
  EXPECT_EQ(FDBelementAddress(5, origin), nullptr);  // empty slot
  EXPECT_EQ(FDBelementAddress(40, origin), nullptr);
  // No dimensions: the one element.
  uint8_t* z = FDBcreate(6, 0, 4, 0, nullptr);
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(TableStore[6].size, 16u);
  // With n = 0 there is no index to read, so a null pointer is accepted, and the element follows
  // the 12 fixed bytes.
  EXPECT_EQ(FDBelementAddress(6, nullptr), z + 12);
  // A 16-byte palette whose words would claim 100 elements is no table.
  TESTsetTable(7, {0, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 100, 0, 0, 0});
  // 100 elements of 4 bytes would need 416 bytes with the header, far more than the 16 stored.
  EXPECT_EQ(FDBelementAddress(7, origin), nullptr);
  // Nor is a header with an element size that is not whole words.
  std::memcpy(TableStore[4].block + 4, "\x06\0\0\0", 4);
  EXPECT_EQ(FDBelementAddress(4, origin), nullptr);
}

TEST_F(FreeData, CreateRefusesBadSizesAndFreeKeepsTheSize) {
  const int32_t ok[1] = {4}, negative[1] = {-1}, huge[2] = {65536, 65536};
  struct Case {
    const char* what;
    int32_t esize, n;
    const int32_t* dims;
  };
  // n = 2049 has to be refused before the dimensions are read, as ok holds a single value. 65536 x
  // 65536 is 2^32, which wraps to 0 in 32 bits, so the limit needs a wider product.
  const Case cases[] = {{"negative element size", -4, 1, ok},
                        {"negative dimension", 4, 1, negative},
                        {"negative n", 4, -1, ok},
                        {"n above 2048", 4, 2049, ok},
                        {"beyond 256 MiB", 4, 2, huge}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a filled slot, so the null block shows that the refusal emptied it.
    ASSERT_NE(FDBcreate(8, 0, 4, 1, ok), nullptr);
    EXPECT_EQ(FDBcreate(8, 0, c.esize, c.n, c.dims), nullptr);
    EXPECT_EQ(TableStore[8].block, nullptr);
  }
  // A failed allocation leaves the slot empty with its size set.
  TBLfailAllocations(1);
  EXPECT_EQ(FDBcreate(8, 0, 4, 1, ok), nullptr);
  EXPECT_EQ(TableStore[8].block, nullptr);
  // 4 x 4 element bytes + 4 + 12 = 32. Because the size can be set without a block, only the block
  // pointer tells whether a slot is loaded.
  EXPECT_EQ(TableStore[8].size, 32u);
  ASSERT_NE(FDBcreate(8, 0, 4, 1, ok), nullptr);
  FDBfree(8);
  EXPECT_EQ(TableStore[8].block, nullptr);
  EXPECT_EQ(TableStore[8].size, 32u);
  const int32_t at[1] = {0};
  EXPECT_EQ(FDBelementAddress(8, at), nullptr);
}

class Curves : public FreeData {
 protected:
  static constexpr int Slot = 9;
  // 32 curve elements of two words.
  void SetUp() override {
    FreeData::SetUp();
    const int32_t dims[1] = {32};
    ASSERT_NE(FDBcreate(Slot, 0, 8, 1, dims), nullptr);
  }
  // The header is 4 words here and an element 2, so the curve value of element i is word 4 + 2i
  // and its second word is 5 + 2i.
  float at(int i) { return real(Slot, 4 + 2 * static_cast<size_t>(i)); }
};

TEST_F(Curves, EaseModeRisesAtEachQuarterStart) {
  // Overwriting everything after the 16-byte header makes untouched words visible: the second
  // words must be 0 because the fill writes them, not because they started so.
  std::memset(TableStore[Slot].block + 16, 0x55, 32 * 8);
  const int32_t args[4] = {-1, 100, 1, 0};  // no cell needed
  FDBfillCurve(Slot, 16, 0, 32, args);
  const float k = 1.0f / (1.0f + 1.4142135f);
  // 32 elements make four quarters of 8. Each starts again at k, about 0.414, and reaches 1 four
  // elements later.
  for (int quarter = 0; quarter < 4; ++quarter) {
    EXPECT_FLOAT_EQ(at(8 * quarter), k);
    EXPECT_FLOAT_EQ(at(8 * quarter + 4), 1.0f);
  }
  for (int i = 0; i < 32; ++i) EXPECT_EQ(word(Slot, 5 + 2 * static_cast<size_t>(i)), 0);
}

TEST_F(Curves, WaveModeStartsAtTheScale) {
  // The 50 is a percentage, so the scale is 0.5, and 16 elements make quarters of 4.
  const int32_t args[4] = {-1, 50, 30, 0};
  FDBfillCurve(Slot, 32, 0, 16, args);
  for (int quarter = 0; quarter < 4; ++quarter) EXPECT_NEAR(at(4 * quarter), 0.5f, 1e-6f);
  EXPECT_EQ(at(16), 0.0f);  // past the count
}

TEST_F(Curves, ClampModeFollowsTheCellsAnchorDistances) {
  CellRecord* c = CELLcreate(5);
  ASSERT_NE(c, nullptr);
  c->srcW = 100;
  c->srcH = 50;
  c->anchorX = 25;
  c->anchorY = 10;
  // The anchor (25, 10) in a 100 x 50 cell lies 25 and 75 from the sides and 10 and 40 from top
  // and bottom. The upper limit 50 is divided by the largest distance, 50 / 75, and the lower
  // limit 20 by the smallest, 20 / 10 = 2; the 100 percent is held between such bounds.
  const int32_t byMax[4] = {5, 100, 0, 50}, byMin[4] = {5, 100, 20, 100000}, missing[4] = {6, 100, 0, 50};
  FDBfillCurve(Slot, 0, 0, 4, byMax);
  EXPECT_FLOAT_EQ(at(0), 50.0f / 75.0f);
  EXPECT_FLOAT_EQ(at(3), 50.0f / 75.0f);
  FDBfillCurve(Slot, 0, 4, 4, byMin);
  EXPECT_FLOAT_EQ(at(4), 2.0f);
  // Cell 6 does not exist, so nothing is written and the elements keep their 0.
  FDBfillCurve(Slot, 0, 8, 4, missing);
  EXPECT_EQ(at(8), 0.0f);
  // Zero distances leave the percent as it is.
  c->anchorX = 0;
  const int32_t zero[4] = {5, 100, 20, 100000};
  // The smallest distance is now 0, so the lower limit cannot be divided by it and is passed over.
  FDBfillCurve(Slot, 0, 12, 4, zero);
  EXPECT_FLOAT_EQ(at(12), 1.0f);
  CELLdelete(5);
}

TEST_F(Curves, WritesStayInsideTheBlock) {
  const int32_t args[4] = {-1, 100, 0, 0};
  FDBfillCurve(Slot, 32, -1, 8, args);
  FDBfillCurve(Slot, 32, 32, 8, args);
  // A start of -1 writes nothing at all; the range is not cut to begin at element 0.
  EXPECT_EQ(at(0), 0.0f);
  FDBfillCurve(Slot, 32, 28, 400, args);  // stops at the end (ASan watches)
  EXPECT_NE(at(28), 0.0f);
  EXPECT_EQ(at(27), 0.0f);
}

}  // namespace
