// A record of calls made into parts of the engine that are still stand-ins,
// and of the host operations the headless backend performs, so that tests can
// check orders of calls (start-up, shutdown, display switches).
#pragma once
#include <string>
#include <vector>

// Appends one formatted entry while recording is on.
void CALLrecord(const char* format, ...) __attribute__((format(printf, 1, 2)));
void CALLsetRecording(bool on);
bool CALLrecording();
std::vector<std::string>& CALLentries();

// The result a stand-in gives: what a test set for `name`, else `fallback`.
int CALLresult(const char* name, int fallback);
void CALLsetResult(const char* name, int value);
void CALLclearResults();
