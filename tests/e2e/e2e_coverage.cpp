/*
 * Checks how often each command row ran against the list of rows that may stay unrun. Counts are
 * held by table index, the list by name, and E2Erow is the link between the two. E2EcheckCoverage
 * reads the list through E2EreadExclusions and adds a test failure for each mismatch without
 * stopping, so one run shows them all.
 */
#include "e2e/e2e_coverage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "script/command_table.h"
#include "script/commands/handlers.h"
#include "script/vm/vm.h"
#include "support/script_harness.h"

namespace {

bool counted(int index) {
  const ExecHandler h = SCRhandlerOf(index);
  return h && h != SCRexecNothing;
}

}  // namespace

std::string E2Erow(int index) {
  const char* name = CommandTable[index].name;
  int same = 0;
  // The row also matches itself, so a unique name ends at 1. Where a name is shared, every row
  // that has it gets the suffix, the first one included.
  for (int i = 0; i < CommandCount; ++i) same += std::strcmp(CommandTable[i].name, name) == 0;
  return same > 1 ? std::string(name) + "#" + std::to_string(index) : std::string(name);
}

std::vector<std::string> E2EcoverageReport(const std::vector<uint64_t>& counts) {
  std::vector<std::string> never;
  // An index beyond the end of counts is taken as never run, so an empty vector reports every row
  // that can count.
  for (int i = 0; i < CommandCount; ++i)
    if (counted(i) && (static_cast<size_t>(i) >= counts.size() || counts[static_cast<size_t>(i)] == 0))
      never.push_back(E2Erow(i));
  return never;
}

std::map<std::string, std::string> E2EreadExclusions(const std::string& text, std::string* error) {
  std::map<std::string, std::string> rows;
  std::map<std::string, int> known;
  for (int i = 0; i < CommandCount; ++i) known[E2Erow(i)] = i;
  std::istringstream in(text);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string name, reason;
    // Only a '#' that starts the first word makes a comment, so a row such as "+#19" is still read
    // as a name.
    if (!(words >> name) || name[0] == '#') continue;
    std::getline(words >> std::ws, reason);
    const std::string where = "line " + std::to_string(n) + ": ";
    if (reason.empty()) {
      // The first error is kept and reading goes on; a faulty line adds no row.
      if (error->empty()) *error = where + name + " has no reason";
    } else if (!known.count(name)) {
      if (error->empty()) *error = where + name + " is no command row";
    } else if (!counted(known[name])) {
      if (error->empty()) *error = where + name + " never counts (no handler, or a do-nothing row)";
    } else if (!rows.emplace(name, reason).second) {
      if (error->empty()) *error = where + name + " is listed twice";
    }
  }
  return rows;
}

void E2EcheckCoverage(const std::vector<uint64_t>& counts, const std::string& exclusionsText) {
  const std::string text = exclusionsText.empty()
                               ? TESTreadHostFile(std::string(QARN_SOURCE_DIR) + "/tests/e2e/coverage_exclusions.txt")
                               : exclusionsText;
  std::string error;
  const std::map<std::string, std::string> excluded = E2EreadExclusions(text, &error);
  EXPECT_EQ(error, "") << "in the exclusion list";
  for (int i = 0; i < CommandCount; ++i) {
    if (!counted(i)) continue;
    const std::string row = E2Erow(i);
    const bool ran = static_cast<size_t>(i) < counts.size() && counts[static_cast<size_t>(i)] > 0;
    const bool listed = excluded.count(row) > 0;
    if (ran && listed) ADD_FAILURE() << row << " ran, but the exclusion list says: " << excluded.at(row);
    if (!ran && !listed) ADD_FAILURE() << row << " never ran and is not in the exclusion list";
  }
}
