/*
 * Turns a name from the settings into the address of a lircd, and such an address into the text
 * messages show. The parser tries the bare word, then the "lircd:" prefix, then a slash, which
 * marks a socket path; the rest is read as a host with an optional port. The address is reset
 * first, so a name that gives false leaves it empty.
 */
#include "ir/transmitters/lircd_name.h"

#include <cerrno>
#include <cstdlib>

#include "ir/ir_signal.h"
#include "text/escape.h"

namespace zapline::ir::transmitters {

using text::Quoted;
using text::Shown;

std::string LircdAddress::Describe() const {
  if (!socket_path.empty()) return "lircd at " + Shown(socket_path);
  // Brackets keep an IPv6 host apart from its port: "::1" with 8765 becomes "[::1]:8765".
  const bool bracket = host.find(':') != std::string::npos;
  return "lircd at " + (bracket ? "[" + Shown(host) + "]" : Shown(host)) +
         ":" + std::to_string(port);
}

bool ParseLircdName(const std::string& name, LircdAddress* address) {
  const std::string prefix = std::string(kLircdName) + ":";
  *address = LircdAddress();
  if (name == kLircdName) {
    const char* path = std::getenv("LIRC_SOCKET_PATH");
    address->socket_path = path && *path ? path : kDefaultLircdSocket;
    return true;
  }
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string rest = name.substr(prefix.size());
  if (rest.find('/') != std::string::npos) {
    address->socket_path = rest;
    return true;
  }
  // HOST, HOST:PORT, [IPV6] or [IPV6]:PORT
  std::string host = rest, port;
  bool has_port = false;
  if (!rest.empty() && rest[0] == '[') {
    const size_t close = rest.find(']');
    if (close == std::string::npos ||
        (close + 1 < rest.size() && rest[close + 1] != ':'))
      throw TransmitError("cannot read " + Quoted(name) +
                              ": an IPv6 address is written in brackets, "
                              "lircd:[ADDRESS]:PORT",
                          EINVAL);
    // For "[::1]:8766" close is 4, so the host is the 3 characters from 1, "::1", and the port
    // starts at 6.
    host = rest.substr(1, close - 1);
    has_port = close + 1 < rest.size();
    if (has_port) port = rest.substr(close + 2);
  } else if (const size_t colon = rest.find(':');
             colon != std::string::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    has_port = true;
  }
  if (host.empty())
    throw TransmitError("cannot read " + Quoted(name) +
                            ": name the host after \"lircd:\" "
                            "(lircd:HOST or lircd:HOST:PORT), or a socket "
                            "path (lircd:/path/to/socket)",
                        EINVAL);
  address->host = host;
  address->port = kDefaultLircdPort;
  // A colon with nothing after it still counts as a port, so "lircd:host:" is refused instead of
  // getting the default.
  if (has_port) {
    unsigned long number = 0;
    // Five digits at most cannot overflow strtoul, and "65536" passes here but fails the range
    // check.
    const bool digits = !port.empty() && port.size() <= 5 &&
                        port.find_first_not_of("0123456789") ==
                            std::string::npos;
    if (digits) number = std::strtoul(port.c_str(), nullptr, 10);
    if (!digits || number < 1 || number > 65535)
      throw TransmitError("cannot read " + Quoted(name) + ": the port " +
                              Quoted(port) +
                              " is not a number from 1 to 65535 (lircd "
                              "listens on " +
                              std::to_string(kDefaultLircdPort) +
                              " unless told otherwise)",
                          EINVAL);
    address->port = static_cast<uint16_t>(number);
  }
  return true;
}

}  // namespace zapline::ir::transmitters
