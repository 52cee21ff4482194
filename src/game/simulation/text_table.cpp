// The text-table loader: rows of fields read against a column format into a
// free data table whose last dimension the row count sets.
#include <charconv>
#include <cstring>
#include <vector>

#include "compositor/table_layouts.h"
#include "compositor/table_store.h"
#include "game/simulation/free_data.h"
#include "platform/files/fileio.h"
#include "platform/files/resolve.h"
#include "shared/debuglog.h"
#include "shared/environment.h"
#include "shared/number_scan.h"
#include "shared/sjis.h"

namespace {

constexpr uint32_t DataResolveFlags = ResolveArchives | ResolveAlternate | 0x10000;
// Above this a string column's N is taken as this.
constexpr uint32_t MaxStringBytes = 4095;

enum class ColumnKind { Int, Float, Text };
struct Column {
  ColumnKind kind;
  uint32_t word;   // first word in the row
  uint32_t words;
};

// The columns of a format; false when it holds more than FdbMaxColumns.
bool scanFormat(const char* f, std::vector<Column>* cols, uint32_t* width) {
  uint32_t w = 0;
  const auto add = [&](ColumnKind kind, uint32_t words) {
    cols->push_back({kind, w, words});
    w += words;
  };
  for (size_t i = 0; f[i];) {
    const unsigned char c = static_cast<unsigned char>(f[i]);
    if (SJISisLead(c) && f[i + 1]) {
      i += 2;
      continue;
    }
    if (c != '%') {
      ++i;
      continue;
    }
    const char t = f[i + 1];
    if (t == 'd' || t == 'D' || t == 'f' || t == 'F') {
      add(t == 'd' || t == 'D' ? ColumnKind::Int : ColumnKind::Float, 1);
      i += 2;
    } else if (t >= '0' && t <= '9') {
      size_t j = i + 1;
      uint32_t n = 0;
      for (; f[j] >= '0' && f[j] <= '9'; ++j) n = n > MaxStringBytes ? n : n * 10 + static_cast<uint32_t>(f[j] - '0');
      if (n > MaxStringBytes) n = MaxStringBytes;
      if (f[j] == 's' || f[j] == 'S') {
        add(ColumnKind::Text, (n + 3) / 4);
        ++j;
      } else {
#ifndef NDEBUG
        SYSdebugLog(-1, 0x1000, "FreeDB format: %%%u%c is no column\n", n, f[j] ? f[j] : ' ');
#endif
      }
      i = j;
    } else {
#ifndef NDEBUG
      if (t == 's' || t == 'S') SYSdebugLog(-1, 0x1000, "FreeDB format: %%%c without a length is no column\n", t);
#endif
      // The character after '%' is passed over (a double-byte one whole).
      i += t == 0 ? 1 : 1 + (SJISisLead(static_cast<unsigned char>(t)) && f[i + 2] ? 2 : 1);
    }
    if (cols->size() > static_cast<size_t>(FdbMaxColumns)) return false;
  }
  *width = w;
  return true;
}

struct Reader {
  const char* p;
  const char* end;

  bool lineEnd() const { return p < end && (*p == '\r' || *p == '\n'); }
  bool blank() const { return p < end && (*p == ' ' || *p == '\t'); }
  // Spaces, tabs and a "//" comment (up to its line end); at the start of a
  // row line ends too, and then any number of comment lines.
  void skipGap(bool rowStart) {
    for (;;) {
      while (blank() || (rowStart && lineEnd())) ++p;
      if (end - p >= 2 && p[0] == '/' && p[1] == '/') {
        while (p < end && *p != '\r' && *p != '\n') ++p;
        if (rowStart) continue;
      }
      return;
    }
  }
  // One character; a lead byte steps over its trail byte unless the text ends.
  void step() { p += SJISisLead(static_cast<unsigned char>(*p)) && end - p >= 2 ? 2 : 1; }
  // A field that is not a number: up to the next comma, blank or line end,
  // taking at least one byte.
  void skipBad() {
    step();
    while (p < end && *p != ',' && !blank() && !lineEnd()) step();
  }
  // A string field: quoted up to its closing quote, else up to a comma or
  // the line end; a backslash takes the next byte unless that ends the line.
  void skipText() {
    const bool quoted = *p == '"';
    if (quoted) ++p;
    while (p < end) {
      if (quoted ? *p == '"' : (*p == ',' || lineEnd())) break;
      if (*p == '\\' && end - p >= 2 && p[1] != '\r' && p[1] != '\n') p += 2;
      else step();
    }
    if (quoted && p < end) ++p;
  }
  int32_t integer() {
    const char* q = p;
    const bool negative = *q == '-';
    if (*q == '-' || *q == '+') ++q;
    uint32_t v = 0;
    const char* after = q < end ? NUMscan(q, end, &v) : q;
    if (after == q) {
      skipBad();
      return 0;
    }
    p = after;
    return static_cast<int32_t>(negative ? 0u - v : v);
  }
  int32_t real() {
    const char* q = p;
    if (*q == '+' && end - q >= 2 && q[1] != '-') ++q;
    float f = 0.0f;
    const std::from_chars_result r = std::from_chars(q, end, f);
    if (r.ptr == q) {
      skipBad();
      return 0;
    }
    if (r.ec != std::errc()) f = 0.0f;  // beyond the float range
    p = r.ptr;
    int32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
  }
};

enum class ReadResult { NoField, TooBig, Rows };

// Rows of `width` words read from the text, unless it holds no field at all
// or the rows would pass `maxWords`.
ReadResult readRows(const char* text, const char* end, const std::vector<Column>& cols, uint32_t width, uint64_t maxWords,
              std::vector<int32_t>* rows) {
  Reader rd{text, end};
  std::vector<int32_t> row(width);
  size_t count = 0;
  bool anyField = false;
  for (;;) {
    rd.skipGap(true);
    if (rd.p >= rd.end) break;
    const int32_t* above = count ? rows->data() + (count - 1) * width : nullptr;
    std::fill(row.begin(), row.end(), 0);
    size_t c = 0;
    while (c < cols.size()) {
      rd.skipGap(false);
      if (rd.p >= rd.end) break;
      if (rd.lineEnd()) {
        if (above) break;
        while (rd.lineEnd()) ++rd.p;  // the first row goes on past line ends
        continue;
      }
      const Column& col = cols[c++];
      anyField = true;
      if (*rd.p == '*') {
        ++rd.p;
        if (above) std::memcpy(&row[col.word], above + col.word, 4 * col.words);
      } else if (col.kind == ColumnKind::Int) {
        row[col.word] = rd.integer();
      } else if (col.kind == ColumnKind::Float) {
        row[col.word] = rd.real();
      } else {
        rd.skipText();
      }
      while (rd.blank()) ++rd.p;
      if (rd.p < rd.end && *rd.p == ',') ++rd.p;
    }
    if (c < cols.size()) {
      if (!(above && rd.lineEnd())) break;  // unfinished at the end of the text
      const uint32_t from = cols[c].word;
      std::memcpy(&row[from], above + from, 4 * (width - from));
    }
    if ((count + 1) * uint64_t{width} > maxWords) return ReadResult::TooBig;
    rows->insert(rows->end(), row.begin(), row.end());
    ++count;
  }
  return anyField ? ReadResult::Rows : ReadResult::NoField;
}

}  // namespace

uint8_t* FDBreadText(int32_t slot, const uint8_t* text, size_t size, int32_t type, const char* format, int32_t n,
                     int32_t* dims) {
  if (!TBLslot(slot) || !format) return nullptr;
  // Sizes the loader cannot lay out are refused as a failed allocation.
  uint64_t per = 1;  // rows per last-dimension step
  bool refused = n < 1 || n > FdbMaxDims;
  for (int32_t k = 0; !refused && k < n - 1; ++k) {
    if (dims[k] < 1) refused = true;
    else per = per * static_cast<uint64_t>(dims[k]) > static_cast<uint64_t>(FdbMaxBytes) ? uint64_t(FdbMaxBytes) + 1
                                                                                          : per * dims[k];
  }
  std::vector<Column> cols;
  uint32_t width = 0;
  if (!refused && (!scanFormat(format, &cols, &width) || width == 0)) refused = true;
  if (refused) {
    FDBfree(slot);
    return nullptr;
  }
  const uint64_t head = 12 + 4 * static_cast<uint64_t>(n);
  const uint64_t maxWords = (static_cast<uint64_t>(FdbMaxBytes) - head) / 4;
  const char* begin = reinterpret_cast<const char*>(text);
  const char* zero = size ? static_cast<const char*>(std::memchr(begin, 0, size)) : nullptr;
  std::vector<int32_t> rows;
  const ReadResult read = readRows(begin, zero ? zero : begin + size, cols, width, maxWords, &rows);
  if (read == ReadResult::NoField) return nullptr;
  const uint64_t count = rows.size() / width;
  // The rows fill whole steps of the last dimension; the last row repeats.
  const uint64_t padded = count % per ? (count / per + 1) * per : count;
  if (read == ReadResult::TooBig || padded * width > maxWords) {
    FDBfree(slot);
    return nullptr;
  }
  uint8_t* block = TBLallocSlot(slot, static_cast<int64_t>(head + 4 * padded * width));
  if (!block) return nullptr;
  tbl::put32(block, type);
  tbl::put32(block + 4, static_cast<int32_t>(4 * width));
  tbl::put32(block + 8, n);
  dims[n - 1] = static_cast<int32_t>(padded / per);
  for (int32_t k = 0; k < n; ++k) tbl::put32(block + 12 + 4 * k, dims[k]);
  uint8_t* out = block + head;
  if (!rows.empty()) std::memcpy(out, rows.data(), rows.size() * 4);
  for (uint64_t r = count; r < padded; ++r) std::memcpy(out + 4 * r * width, out + 4 * (count - 1) * width, 4 * width);
  return block;
}

uint8_t* FDBloadText(int32_t slot, const char* name, int32_t type, const char* format, int32_t n, int32_t* dims) {
  char path[PathSize] = "";
  uint32_t flags = 0, size = 0;
  void* file = nullptr;
  if (name && FILEresolve(path, sizeof path, &flags, name, "Dat", DataResolveFlags))
    file = FILEload(path, 1, 1, 1, &size, 0, 0);
  if (!file) {
    SYSdebugLog(-1, 0x1000, "GLine Load Error:[%s]\n", name ? name : "");
    return nullptr;
  }
  uint8_t* block = FDBreadText(slot, static_cast<const uint8_t*>(file), size, type, format, n, dims);
  FILEfree(file);
  return block;
}
