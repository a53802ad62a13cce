#ifndef ZAPLINE_APP_ZAPLINE_APP_H_
#define ZAPLINE_APP_ZAPLINE_APP_H_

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
};

#endif  // ZAPLINE_APP_ZAPLINE_APP_H_
