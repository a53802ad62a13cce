/*
 * Resolves the host of a lircd network address with getaddrinfo_a, because plain getaddrinfo takes
 * no time limit. The lookup is started in the background and waited for until it ends or the
 * deadline passes. The result is an address list that frees itself, or a TransmitError carrying
 * ETIMEDOUT for a missed deadline and EHOSTUNREACH otherwise.
 */
#include "ir/transmitters/lircd_host_lookup.h"

#include <cerrno>
#include <string>

#include "ir/duration_text.h"
#include "ir/ir_signal.h"
#include "ir/transmitters/posix_io.h"
#include "text/escape.h"

namespace zapline::ir::transmitters {

using text::Quoted;

AddressList LookUpLircdHost(const LircdAddress& address, int64_t deadline_ns,
                            std::chrono::milliseconds wait) {
  // Owned by the lookup until it has ended: one that cannot be cancelled in
  // time keeps it (a few bytes, once, on a failing run).
  struct Lookup {
    std::string host, port;
    addrinfo hints{};
    gaicb request{};
  };
  auto lookup = std::make_unique<Lookup>();
  lookup->host = address.host;
  lookup->port = std::to_string(address.port);
  lookup->hints.ai_family = AF_UNSPEC;
  lookup->hints.ai_socktype = SOCK_STREAM;
  lookup->hints.ai_flags = AI_ADDRCONFIG;
  // The request points into the Lookup's own strings and hints, so they must stay unchanged and in
  // place while the resolver runs.
  lookup->request.ar_name = lookup->host.c_str();
  lookup->request.ar_service = lookup->port.c_str();
  lookup->request.ar_request = &lookup->hints;
  gaicb* list[] = {&lookup->request};
  int started = getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr);
  if (started != 0)
    throw TransmitError("cannot look up the host " + Quoted(address.host) +
                            ": " + gai_strerror(started),
                        EHOSTUNREACH);
  int result;
  // gai_suspend can return early, for instance on a signal, so the state is asked again and the
  // time left worked out anew each round.
  while ((result = gai_error(&lookup->request)) == EAI_INPROGRESS) {
    const int64_t left = deadline_ns - MonotonicNs();
    if (left <= 0) break;
    const timespec timeout{static_cast<time_t>(left / 1000000000),
                           static_cast<long>(left % 1000000000)};
    gai_suspend(list, 1, &timeout);
  }
  if (result == EAI_INPROGRESS) {
    // Without a confirmed cancel the resolver may still write here, so the memory is given up, not
    // freed.
    if (gai_cancel(&lookup->request) != EAI_CANCELED) lookup.release();
    throw TransmitError("the host " + Quoted(address.host) +
                            " could not be looked up within " +
                            SecondsText(wait) +
                            ": is the name server reachable?",
                        ETIMEDOUT);
  }
  if (result != 0) {
    const bool unknown = result == EAI_NONAME || result == EAI_NODATA ||
                         result == EAI_FAIL;
    throw TransmitError(
        "the host " + Quoted(address.host) +
            (unknown ? " cannot be found (" : " cannot be looked up (") +
            gai_strerror(result) +
            "): check its name in RedRat3Name=lircd:HOST:PORT",
        EHOSTUNREACH);
  }
  return AddressList(lookup->request.ar_result, freeaddrinfo);
}

}  // namespace zapline::ir::transmitters
