// Which command rows the runs executed: the rows that never ran, against
// the list of rows allowed not to run (tests/e2e/coverage_exclusions.txt:
// one `Name  reason` a line, `#` comments). A row is named by its name; a
// name that several rows share is followed by `#` and the row's index (`+#19`).
// Rows with no handler (closing brackets, separators) and the do-nothing
// rows (SCRexecNothing) never count.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The row's name as the report and the list write it.
std::string E2Erow(int index);
// Rows that could run and never ran (counts: one entry per row, summed over
// the runs, as E2Eresult::rowCounts).
std::vector<std::string> E2EcoverageReport(const std::vector<uint64_t>& counts);

// Name -> reason; *error names a malformed line or a name that is no row.
std::map<std::string, std::string> E2EreadExclusions(const std::string& text, std::string* error);

// Fails the test for every listed row that ran and every row neither run
// nor listed; the list defaults to tests/e2e/coverage_exclusions.txt.
void E2EcheckCoverage(const std::vector<uint64_t>& counts, const std::string& exclusionsText = "");
