#ifndef ZAPLINE_TESTING_SCENARIO_TABLE_H_
#define ZAPLINE_TESTING_SCENARIO_TABLE_H_

// What every row of a back end's scenario table does around the call under
// test: a fresh folder with the row's settings file, the fake components as
// the row sets them up, and an application that reads that file.
//
//   for (const Row& row : Rows()) {
//     SCOPED_TRACE(row.name);
//     fake::TableRun run(row.ini, row.components);
//     std::string buttons = row.buttons;
//     SendViaRedRat2(run.app, buttons);
//     run.ExpectLog(row.log);
//   }

#include <functional>
#include <string>
#include <vector>

#include "platform/winapp.h"
#include "testing/fake_components.h"
#include "testing/temp_dir.h"

namespace zapline {
namespace fake {

// `line` with its first "{ini}" replaced by `path`: tables write the
// settings file's full path that way, as it is known only when a row runs.
std::string WithIniPath(std::string line, const std::string& path);

class TableRun {
 public:
  // `ini_text` is written as Zapline.ini in the folder; when it is empty
  // no file is written, and the application is pointed at where it would
  // be.
  TableRun(const std::string& ini_text,
           const std::function<void(Config&)>& components);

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

}  // namespace fake
}  // namespace zapline

#endif  // ZAPLINE_TESTING_SCENARIO_TABLE_H_
