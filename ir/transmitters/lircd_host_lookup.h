#ifndef ZAPLINE_IR_TRANSMITTERS_LIRCD_HOST_LOOKUP_H_
#define ZAPLINE_IR_TRANSMITTERS_LIRCD_HOST_LOOKUP_H_

// The addresses of a lircd on the network, looked up within a deadline: a
// resolver that does not answer must not hang the run.

#include <netdb.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "ir/transmitters/lircd_name.h"

namespace zapline::ir::transmitters {

using AddressList = std::unique_ptr<addrinfo, void (*)(addrinfo*)>;

// The addresses of `address`'s host with its port, for stream sockets.
// Gives up at `deadline_ns` (CLOCK_MONOTONIC, MonotonicNs); `wait` is how
// long that was, for the message. Throws TransmitError saying why a host
// cannot be looked up or found.
AddressList LookUpLircdHost(const LircdAddress& address, int64_t deadline_ns,
                            std::chrono::milliseconds wait);

}  // namespace zapline::ir::transmitters

#endif  // ZAPLINE_IR_TRANSMITTERS_LIRCD_HOST_LOOKUP_H_
