/*
 * Makes a stop a kind of TransmitError, so code that treats it differently must catch RunStopped
 * first.
 */
#include "ir/transmitters/run_stop.h"

#include <cerrno>

namespace zapline::ir::transmitters {

RunStopped::RunStopped(const std::string& what, int signal)
    : TransmitError(what, EINTR), signal_(signal) {}

}  // namespace zapline::ir::transmitters
