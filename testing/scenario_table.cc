/*
 * Each row gets a TableRun of its own, which writes the settings file, sets up the fakes and
 * points the application at that file before `send` runs. The log is compared next, and `also`
 * comes last. {ini} is filled in only at the comparison, when the run's folder is known.
 */
#include "testing/scenario_table.h"

#include <gtest/gtest.h>

namespace zapline {
namespace fake {

namespace {

Config Configured(const std::function<void(Config&)>& components) {
  Config config;
  if (components) components(config);
  return config;
}

}  // namespace

std::string WithIniPath(std::string line, const std::string& path) {
  const std::string mark = "{ini}";
  const size_t at = line.find(mark);
  if (at != std::string::npos) line.replace(at, mark.size(), path);
  return line;
}

// `folder` is declared before `ini`, so it exists when its path is needed here.
TableRun::TableRun(const std::string& ini_text,
                   const std::function<void(Config&)>& components)
    : ini(ini_text.empty() ? folder.Path("Zapline.ini")
                           : folder.WriteFile("Zapline.ini", ini_text)),
      scenario(Configured(components)) {
  app.SetProfileName(ini);
}

void TableRun::ExpectLog(const std::vector<std::string>& expected) const {
  std::vector<std::string> with_path;
  for (const std::string& line : expected)
    with_path.push_back(WithIniPath(line, ini));
  EXPECT_EQ(scenario.Log(), with_path);
  EXPECT_EQ(scenario.Unreleased(), std::vector<std::string>{});
}

void RunScenarios(
    const std::vector<ScenarioRow>& rows,
    const std::function<void(CWinApp& app, std::string& buttons)>& send,
    const std::function<void(const ScenarioRow& row, TableRun& run)>& also) {
  for (const ScenarioRow& row : rows) {
    SCOPED_TRACE(row.name);
    TableRun run(row.ini, row.components);
    // A copy, as `send` may change the string and the row is const.
    std::string buttons = row.buttons;
    send(run.app, buttons);
    run.ExpectLog(row.log);
    if (also) also(row, run);
  }
}

}  // namespace fake
}  // namespace zapline
