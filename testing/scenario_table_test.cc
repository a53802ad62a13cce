#include "testing/scenario_table.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os.h"

// The back ends' tables pass only as long as the runner checks each row:
// a runner that skipped a row or its log would pass every table.

namespace {

using namespace zapline::fake;

// Stands in for a back end: one pause for each character of the buttons.
void PausePerButton(CWinApp&, std::string& buttons) {
  for (size_t i = 0; i < buttons.size(); ++i) zapline::CurrentOs().Sleep(100);
}

TEST(RunScenarios, RunsEachRowWithItsSettingsAndChecksItsLog) {
  const std::vector<ScenarioRow> rows = {
      {"two pauses", "[General]\r\nName=first\r\n", "ab", nullptr,
       {"sleep 100", "sleep 100"}},
      {"no settings file", "", "", nullptr, {}},
  };
  std::vector<std::string> seen;
  RunScenarios(rows, PausePerButton,
               [&seen](const ScenarioRow& row, TableRun& run) {
                 seen.push_back(std::string(row.name) + ": " +
                                run.app.GetProfileString("General", "Name",
                                                         "(none)"));
               });
  EXPECT_EQ(seen, (Lines{"two pauses: first", "no settings file: (none)"}));
}

const std::vector<ScenarioRow>& WrongRow() {
  static const std::vector<ScenarioRow> rows = {
      {"the row that expects no pause", "", "a", nullptr, {}},
  };
  return rows;
}

TEST(RunScenarios, ARowWhoseLogDiffersFailsUnderItsName) {
  EXPECT_NONFATAL_FAILURE(RunScenarios(WrongRow(), PausePerButton),
                          "the row that expects no pause");
}

}  // namespace
