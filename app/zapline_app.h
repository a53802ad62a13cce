#ifndef ZAPLINE_APP_ZAPLINE_APP_H_
#define ZAPLINE_APP_ZAPLINE_APP_H_

// The application and its run sequence: the one application object, whose
// start-up hook does a whole run (this header; the object itself in
// the_app.cc). It uses the settings file's place (settings/), the two back
// ends (redrat2/, redrat3/) and the platform layer (platform/), and nothing
// of the IR library or the components; no other room of the product uses
// it.

#include <string>

#include "platform/winapp.h"

// The application: each start is one run, done by the start-up hook.
class CZaplineApp : public CWinApp {
 public:
  CZaplineApp() : CWinApp(nullptr) {}

  // Opens the COM apartment, does the run, closes the apartment, and always
  // answers false so that the framework ends the process at once.
  BOOL InitInstance() override;

  // The run: settings file, command line, choice of transmitter.
  void SendButtons();

  // Each message also goes to the log file that LogFile names, and its
  // box closes by itself after MessageTimeout seconds: both read only
  // when there is a message, so that a good run reads nothing more.
  int DoMessageBox(const std::string& text, UINT type,
                   UINT help_context) override;
};

#endif  // ZAPLINE_APP_ZAPLINE_APP_H_
