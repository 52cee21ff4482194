// The debug-log sink. Every diagnostic of the engine goes here with an
// identifier and a category mask. Nothing is written unless a log file is set
// (QARN_LOG) or a capture sink is installed.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

void SYSdebugLog(int id, uint32_t mask, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Opens the log file (appending); an empty path closes it.
bool SYSsetDebugLogFile(const std::string& path);

// Tests capture entries here (text still in engine encoding). Null removes it.
using DebugLogSink = std::function<void(int id, uint32_t mask, const std::string& text)>;
void SYSsetDebugLogSink(DebugLogSink sink);
