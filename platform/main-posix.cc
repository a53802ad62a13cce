/*
 * Stores argv for SystemOs(), then runs AfxWinMain.
 */
#include "platform/system_arguments.h"
#include "platform/winapp.h"

int main(int argc, char** argv) {
  // Without argv[0], ModuleFileName() gives the link-resolved path.
  zapline::SetSystemArguments(argc, argv);
  return AfxWinMain();
}
