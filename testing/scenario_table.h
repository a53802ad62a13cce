#ifndef ZAPLINE_TESTING_SCENARIO_TABLE_H_
#define ZAPLINE_TESTING_SCENARIO_TABLE_H_

// The set-up that the tests of com/, redrat2/ and redrat3/ share around
// the fake components: the names they use, and what every row of a back
// end's scenario table does around the call under test (a fresh folder
// with the row's settings file, the fake components as the row sets them
// up, and an application that reads that file).
//
//   using namespace zapline::fake;
//   RunScenarios(Rows(), [](CWinApp& app, std::string& buttons) {
//     SendViaRedRat2(app, buttons);
//   });

#include <functional>
#include <string>
#include <vector>

#include "platform/winapp.h"
#include "testing/fake_components.h"
#include "testing/temp_dir.h"

namespace zapline {
namespace fake {

// Failures the tests have components answer with: a maker's own code, and
// what OleRun passes on from an object that does not start.
constexpr HRESULT kNotReady = static_cast<HRESULT>(0x80040201u);
constexpr HRESULT kRunFailed = static_cast<HRESULT>(0x80040005u);

// `line` with its first "{ini}" replaced by `path`: tables write the
// settings file's full path that way, as it is known only when a row runs.
std::string WithIniPath(std::string line, const std::string& path);

class TableRun {
 public:
  // `ini_text` is written as Zapline.ini in the folder; when it is empty
  // no file is written, and the application is pointed at where it would
  // be. `components` sets up the fakes (none: as a Config is).
  explicit TableRun(const std::string& ini_text,
                    const std::function<void(Config&)>& components = nullptr);

  // The scenario's log is `expected` (each line through WithIniPath), and
  // no fake object is still referenced.
  void ExpectLog(const std::vector<std::string>& expected) const;

  // Declared in this order so that the application ends first and the
  // folder last, once the scenario has checked its objects.
  TempDir folder;
  const std::string ini;  // the settings file's full path
  Scenario scenario;
  CWinApp app;
};

// One row of a back end's scenario table.
struct ScenarioRow {
  const char* name;
  std::string ini;
  std::string buttons;
  std::function<void(Config&)> components;
  // Creations, calls, releases, messages and pauses in order; {ini} stands
  // for the settings file's full path.
  Lines log;
  // False where the run must end before the back end's first lookup.
  bool reads_settings = true;
};

// Each row in a TableRun of its own, named in the test's output: `send`
// is given the application and the row's buttons, and the log is then
// checked as ExpectLog does. `also`, where given, checks more of each run
// after that.
void RunScenarios(
    const std::vector<ScenarioRow>& rows,
    const std::function<void(CWinApp& app, std::string& buttons)>& send,
    const std::function<void(const ScenarioRow& row, TableRun& run)>& also =
        nullptr);

}  // namespace fake
}  // namespace zapline

#endif  // ZAPLINE_TESTING_SCENARIO_TABLE_H_
