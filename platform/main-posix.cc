#include "platform/stop_signals.h"
#include "platform/system_arguments.h"
#include "platform/winapp.h"

int main(int argc, char** argv) {
  // First, so that no stop can cut the run short without its message.
  zapline::HoldStopSignals();
  zapline::SetSystemArguments(argc, argv);
  return AfxWinMain();
}
