#ifndef ZAPLINE_TESTING_PEER_TOLERANCE_H_
#define ZAPLINE_TESTING_PEER_TOLERANCE_H_

#include <cstdint>

namespace zapline::testing {

// How close a value we send must be to what the tool that owns the format
// (ir-ctl, irsimsend) sends for the same code: within 3 % or 20 us, the
// spread receivers take in their stride.
inline bool NearPeer(uint32_t ours, uint32_t theirs) {
  const double difference = ours > theirs ? ours - theirs : theirs - ours;
  return difference <= 20 || difference <= 0.03 * theirs;
}

}  // namespace zapline::testing

#endif  // ZAPLINE_TESTING_PEER_TOLERANCE_H_
