/*
 * Converts text both ways between CP932 and UTF-8 through one iconv loop, using descriptors that
 * each thread opens on first use and closes when it ends. The strict forms stop at the first bad
 * sequence; the display forms replace it and ignore the loop's result.
 */
#include "shared/cp932.h"

#include <iconv.h>

#include <cerrno>

namespace {

// iconv descriptors are not thread-safe: one pair per thread.
struct Converters {
  iconv_t toUtf8 = iconv_open("UTF-8", "CP932");
  iconv_t toCp932 = iconv_open("CP932", "UTF-8");
  ~Converters() {
    if (toUtf8 != reinterpret_cast<iconv_t>(-1)) iconv_close(toUtf8);
    if (toCp932 != reinterpret_cast<iconv_t>(-1)) iconv_close(toCp932);
  }
};

Converters& converters() {
  thread_local Converters c;
  return c;
}

// Converts with `cd`; on an invalid or incomplete sequence stops, or, when
// `replace` is set, writes '?' for one byte and goes on.
bool convert(iconv_t cd, std::string_view in, std::string* out, bool replace) {
  // The output is cleared before the input is read, so `in` must not view the string behind `out`.
  out->clear();
  // Without a converter the result is empty, in the display forms too.
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Returns the descriptor to its initial state, since an earlier failed call may have left it
  // mid-sequence.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  bool ok = true;
  char buf[1024];
  while (srcLeft > 0) {
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out->append(buf, static_cast<size_t>(dst - buf));
    // E2BIG only means buf is full; the next round goes on from src with an empty buffer.
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      ok = false;
      if (!replace) return false;
      out->push_back('?');
      ++src;
      --srcLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return ok;
}

}  // namespace

bool HOSTcp932ToUtf8(std::string_view in, std::string* out) { return convert(converters().toUtf8, in, out, false); }
bool HOSTutf8ToCp932(std::string_view in, std::string* out) { return convert(converters().toCp932, in, out, false); }

std::string HOSTtoUtf8(std::string_view cp932) {
  std::string out;
  convert(converters().toUtf8, cp932, &out, true);
  return out;
}

std::string HOSTtoCp932(std::string_view utf8) {
  std::string out;
  convert(converters().toCp932, utf8, &out, true);
  return out;
}
