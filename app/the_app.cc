#include "app/zapline_app.h"

// The one application object, made by the runtime's static initialisation.
CZaplineApp theApp;
