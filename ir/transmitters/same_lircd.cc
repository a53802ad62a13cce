/*
 * Compares two daemon addresses from the cheapest test to the dearest: equal fields, then file
 * identity for sockets, or port and looked-up addresses for hosts. A failed stat or lookup counts
 * as no match and is not reported.
 */
#include "ir/transmitters/same_lircd.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ir/ir_signal.h"
#include "ir/transmitters/lircd_client.h"
#include "ir/transmitters/lircd_host_lookup.h"
#include "ir/transmitters/posix_io.h"

namespace zapline::ir::transmitters {

namespace {

// The addresses `address` names, each with its port; empty when the host
// cannot be looked up.
std::vector<std::string> SocketAddresses(const LircdAddress& address) {
  std::vector<std::string> found;
  const int64_t deadline =
      MonotonicNs() + std::chrono::nanoseconds(kLircdConnectWait).count();
  try {
    const AddressList list =
        LookUpLircdHost(address, deadline, kLircdConnectWait);
    // Each socket address is copied as raw bytes, port included, so it outlives the list and can
    // be compared as a string.
    for (const addrinfo* each = list.get(); each; each = each->ai_next)
      found.emplace_back(reinterpret_cast<const char*>(each->ai_addr),
                         each->ai_addrlen);
  } catch (const TransmitError&) {
  }
  return found;
}

}  // namespace

bool SameLircd(const LircdAddress& a, const LircdAddress& b) {
  if (a == b) return true;
  // A socket path and a host are not matched, even if one daemon serves both.
  if (a.socket_path.empty() != b.socket_path.empty()) return false;
  if (!a.socket_path.empty()) {
    // stat follows symbolic links, so two paths to one file give the same device and inode.
    struct stat first {}, second {};
    return stat(a.socket_path.c_str(), &first) == 0 &&
           stat(b.socket_path.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }
  // Different ports settle it without any lookup.
  if (a.port != b.port) return false;
  const std::vector<std::string> theirs = SocketAddresses(b);
  for (const std::string& each : SocketAddresses(a))
    if (std::find(theirs.begin(), theirs.end(), each) != theirs.end())
      return true;
  return false;
}

}  // namespace zapline::ir::transmitters
