#ifndef ZAPLINE_IR_TRANSMITTERS_LIRCD_NAME_H_
#define ZAPLINE_IR_TRANSMITTERS_LIRCD_NAME_H_

// How settings name a LIRC daemon (lircd): "lircd", "lircd:/path" or
// "lircd:HOST:PORT", read into the address it is reached at, and how
// messages name that daemon.

#include <cstdint>
#include <string>

namespace zapline::ir::transmitters {

// Where a LIRC daemon (lircd) takes commands: its Unix socket, or a host
// and port where it listens (lircd --listen).
struct LircdAddress {
  std::string socket_path;  // empty for the network form
  std::string host;
  uint16_t port = 0;

  bool operator==(const LircdAddress& other) const {
    return socket_path == other.socket_path && host == other.host &&
           port == other.port;
  }
  // "lircd at /var/run/lirc/lircd", "lircd at tv-room:8765": how messages
  // name the daemon.
  std::string Describe() const;
};

inline constexpr char kLircdName[] = "lircd";
// Where lircd and irsend put the socket unless LIRC_SOCKET_PATH says.
inline constexpr char kDefaultLircdSocket[] = "/var/run/lirc/lircd";
inline constexpr uint16_t kDefaultLircdPort = 8765;

// The names of a LIRC daemon:
//  - "lircd": the local one, at LIRC_SOCKET_PATH when that is set (as
//    irsend takes it), else at kDefaultLircdSocket;
//  - "lircd:PATH", PATH containing a "/": the daemon of that socket;
//  - "lircd:HOST" or "lircd:HOST:PORT": one listening on the network
//    (port kDefaultLircdPort unless given).
// False for every other name. Throws TransmitError for a lircd name that
// cannot be read (a port that is not a number from 1 to 65535, no host).
bool ParseLircdName(const std::string& name, LircdAddress* address);

}  // namespace zapline::ir::transmitters

#endif  // ZAPLINE_IR_TRANSMITTERS_LIRCD_NAME_H_
