/*
 * Keeps a list of formatted call entries and a map of preset results by name, each created on
 * first use. The recording switch affects the list alone; CALLresult and CALLsetResult work
 * whether it is on or off.
 */
#include "shared/calllog.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>

namespace {
std::mutex logMutex;
bool recording = false;
}  // namespace

std::vector<std::string>& CALLentries() {
  static std::vector<std::string> entries;
  return entries;
}

void CALLsetRecording(bool on) {
  std::lock_guard<std::mutex> lock(logMutex);
  recording = on;
}

bool CALLrecording() { return recording; }

void CALLrecord(const char* format, ...) {
  if (!recording) return;
  // Longer entries are cut to 511 bytes.
  char buf[512];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  std::lock_guard<std::mutex> lock(logMutex);
  CALLentries().emplace_back(buf);
}

namespace {
std::map<std::string, int>& results() {
  static std::map<std::string, int> r;
  return r;
}
}  // namespace

int CALLresult(const char* name, int fallback) {
  std::lock_guard<std::mutex> lock(logMutex);
  auto it = results().find(name);
  // The lookup uses find because operator[] would insert 0 and hide the fallback from later calls.
  return it == results().end() ? fallback : it->second;
}

void CALLsetResult(const char* name, int value) {
  std::lock_guard<std::mutex> lock(logMutex);
  results()[name] = value;
}

void CALLclearResults() {
  std::lock_guard<std::mutex> lock(logMutex);
  results().clear();
}
