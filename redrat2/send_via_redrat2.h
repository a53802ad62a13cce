#ifndef ZAPLINE_REDRAT2_SEND_VIA_REDRAT2_H_
#define ZAPLINE_REDRAT2_SEND_VIA_REDRAT2_H_

// The RedRat2 back end (this header) and the RedRat2 components'
// interfaces (redrat2_interfaces.h). It uses the button list (buttons/),
// COM access (com/) and the platform layer, whose application object gives
// it the settings; nothing of the IR library or the components. The run
// sequence uses it, and the Linux components implement its interfaces.

#include <string>

#include "platform/winapp.h"

// Sends the buttons through the RedRat2 port named by General/Port, each
// as its definition from the Buttons section. Consumes `buttons`; reports
// every failure itself.
void SendViaRedRat2(CWinApp& app, std::string& buttons);

#endif  // ZAPLINE_REDRAT2_SEND_VIA_REDRAT2_H_
