#ifndef ZAPLINE_REDRAT2_SEND_VIA_REDRAT2_H_
#define ZAPLINE_REDRAT2_SEND_VIA_REDRAT2_H_

#include <string>

#include "platform/winapp.h"

// Sends the buttons through the RedRat2 port named by General/Port, each
// as its definition from the Buttons section. Consumes `buttons`; reports
// every failure itself.
void SendViaRedRat2(CWinApp& app, std::string& buttons);

#endif  // ZAPLINE_REDRAT2_SEND_VIA_REDRAT2_H_
