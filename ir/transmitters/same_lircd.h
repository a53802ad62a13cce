#ifndef ZAPLINE_IR_TRANSMITTERS_SAME_LIRCD_H_
#define ZAPLINE_IR_TRANSMITTERS_SAME_LIRCD_H_

// Whether two lircd names in the settings reach one daemon, however each
// is spelled, so that SignalDatabase may name RedRat3Name's daemon in
// other words.

#include "ir/transmitters/lircd_name.h"

namespace zapline::ir::transmitters {

// Whether two addresses reach one daemon: socket paths naming one file
// (lircd:/run/lirc//lircd, lircd:/var/run/lirc/lircd through its link),
// hosts with an address in common (lircd:localhost, lircd:127.0.0.1) and
// the same port. Host names are looked up within kLircdConnectWait; one
// that cannot be is no daemon of the other's.
bool SameLircd(const LircdAddress& a, const LircdAddress& b);

}  // namespace zapline::ir::transmitters

#endif  // ZAPLINE_IR_TRANSMITTERS_SAME_LIRCD_H_
