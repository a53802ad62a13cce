#include "platform/winapp.h"

// A GUI-subsystem program: no console window; the C runtime has already
// split the command line into __argc/__argv.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return AfxWinMain(); }
