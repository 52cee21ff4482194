/*
 * Formats each diagnostic once and hands it to a capture sink, a log file or both. The sink gets
 * the text unchanged; the file gets one UTF-8 line, flushed per entry. One mutex guards both
 * targets and stays held during the sink call, so a sink must not log or replace the targets
 * itself.
 */
#include "shared/debuglog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "shared/cp932.h"

namespace {

// The loader and sound threads log too.
std::mutex sinkMutex;
FILE* logFile = nullptr;
DebugLogSink captureSink;

// One line per call: inner line breaks are written as the two characters \n.
std::string oneLine(const std::string& utf8) {
  std::string s = utf8;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

}  // namespace

bool SYSsetDebugLogFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(sinkMutex);
  if (logFile) std::fclose(logFile);
  // Cleared before the open, so a failed open leaves file logging off.
  logFile = nullptr;
  if (path.empty()) return true;
  logFile = std::fopen(path.c_str(), "ae");  // not inherited by launched programs
  return logFile != nullptr;
}

void SYSsetDebugLogSink(DebugLogSink sink) {
  std::lock_guard<std::mutex> lock(sinkMutex);
  captureSink = std::move(sink);
}

void SYSdebugLog(int id, uint32_t mask, const char* format, ...) {
  {
    std::lock_guard<std::mutex> lock(sinkMutex);
    // Skips the formatting when nobody listens. The lock is released afterwards, so both targets
    // are tested again before use.
    if (!logFile && !captureSink) return;
  }
  char small[1024];
  va_list ap;
  va_start(ap, format);
  va_list again;
  // The first vsnprintf uses up ap; a second pass needs its own copy.
  va_copy(again, ap);
  int n = std::vsnprintf(small, sizeof small, format, ap);
  va_end(ap);
  std::string text;
  // n excludes the terminator: at 1024 the buffer holds just 1023 characters, so the text is
  // formatted again at full size.
  if (n >= static_cast<int>(sizeof small)) {
    text.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<size_t>(n));
  } else if (n > 0) {
    text.assign(small, static_cast<size_t>(n));
  }
  va_end(again);

  std::lock_guard<std::mutex> lock(sinkMutex);
  if (captureSink) captureSink(id, mask, text);
  if (logFile) {
    std::fprintf(logFile, "%08X %d %s\n", mask, id, oneLine(HOSTtoUtf8(text)).c_str());
    std::fflush(logFile);
  }
}
