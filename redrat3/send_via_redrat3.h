#ifndef ZAPLINE_REDRAT3_SEND_VIA_REDRAT3_H_
#define ZAPLINE_REDRAT3_SEND_VIA_REDRAT3_H_

// The RedRat3 back end (this header) and the RedRat3 components'
// interfaces (redrat3_interfaces.h). It uses the button list (buttons/),
// COM access (com/) and the platform layer, whose application object gives
// it the settings; nothing of the IR library or the components. The run
// sequence uses it, and the Linux components implement its interfaces.

#include <string>

#include "platform/winapp.h"

// Sends the buttons through the RedRat3 called `redrat3_name`, each as the
// signal of that name for General/DeviceName in the signal database named
// by General/SignalDatabase. Consumes `buttons`; reports every failure
// itself.
void SendViaRedRat3(CWinApp& app, std::string& buttons,
                    const std::string& redrat3_name);

#endif  // ZAPLINE_REDRAT3_SEND_VIA_REDRAT3_H_
