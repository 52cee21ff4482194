// The line-table text reader: rows of eight numbers, "*" for the value
// above, missing columns taken from the row above, "//" comments.
#include <vector>

#include "compositor/table_store.h"
#include "scene/tables/tables.h"
#include "shared/number_scan.h"
#include "shared/sjis.h"

namespace {

constexpr size_t RowWords = 8;
// A row is 32 bytes here and in the slot, so stopping at this many rows keeps the block
// TBLreadLineTable asks for within TableMaxBytes.
constexpr size_t MaxRows = static_cast<size_t>(TableMaxBytes) / (RowWords * 4);

struct Reader {
  const char* p;
  const char* end;
  std::vector<int32_t>* out;
  size_t rows = 0;
  size_t column = 0;

  bool at(char c) const { return p < end && *p == c; }
  bool blank() const { return at(' ') || at('\t'); }
  bool lineEnd() const { return at('\r') || at('\n'); }
  bool comment() const { return p + 1 < end && p[0] == '/' && p[1] == '/'; }
  void step() { p += (SJISisLead(static_cast<unsigned char>(*p)) && p + 1 < end) ? 2 : 1; }

  int32_t above(size_t c) const { return rows > 0 ? (*out)[(rows - 1) * RowWords + c] : 0; }

  void store(int32_t v) {
    // The row is added only when its first field arrives, so empty lines and comment lines make no
    // rows.
    if (column == 0) out->resize((rows + 1) * RowWords, 0);
    (*out)[rows * RowWords + column] = v;
    if (++column == RowWords) finishRow();
  }
  void finishRow() {
    for (size_t c = column; c < RowWords; ++c) (*out)[rows * RowWords + c] = above(c);
    ++rows;
    column = 0;
  }

  // One field: "*", a signed number, or anything else up to the next blank,
  // comma, line end or comment, which reads as 0.
  int32_t field() {
    // An empty field counts as 0, not as the value above: "1,,3" gives 1, 0, 3 and takes only the
    // last five columns from the row above.
    if (at(',')) return 0;
    if (at('*')) {
      ++p;
      return above(column);
    }
    const char* start = p;
    bool negative = false;
    if (at('+') || at('-')) {
      negative = *p == '-';
      ++p;
    }
    if (p < end && *p >= '0' && *p <= '9') {
      uint32_t v = 0;
      p = NUMscan(p, end, &v);
      return static_cast<int32_t>(negative ? 0u - v : v);
    }
    // A sign without a digit is skipped with the text after it. run calls field only where none of
    // the stops below applies, so at least one character is consumed and its loop moves on.
    p = start;
    while (p < end && !blank() && !at(',') && !lineEnd() && !comment()) step();
    return 0;
  }

  void run() {
    while (p < end && rows < MaxRows) {
      if (blank()) {
        ++p;
      } else if (comment()) {
        while (p < end && !lineEnd()) step();
      } else if (lineEnd()) {
        ++p;
        // A line of exactly eight fields has already closed its row in store, so its line end adds
        // nothing; a ninth field starts a new row.
        if (column > 0) finishRow();
      } else {
        store(field());
        while (blank()) ++p;
        if (at(',')) ++p;
      }
    }
    // Closes a last row whose line has no line end.
    if (column > 0) finishRow();
    out->resize(rows * RowWords);
  }
};

}  // namespace

size_t TBLparseLineTable(const uint8_t* bytes, size_t size, std::vector<int32_t>* words) {
  words->clear();
  // TBLloadLineTable relies on this when the file could not be loaded.
  if (!bytes) return 0;
  const char* text = reinterpret_cast<const char*>(bytes);
  size_t n = 0;
  while (n < size && text[n] != 0) ++n;
  Reader r{text, text + n, words};
  r.run();
  return r.rows;
}
